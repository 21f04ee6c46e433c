#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace pelm {
namespace {

QString To_Qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

int Show(QMessageBox::Icon icon, QMessageBox::StandardButtons buttons, std::string_view caption,
         std::string_view text) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const std::string line = (caption.empty() ? "" : std::string(caption) + ": ") + std::string(text) + '\n';
        std::fputs(line.c_str(), stderr);
        return QMessageBox::NoButton;
    }
    QMessageBox box(icon, To_Qt(caption), To_Qt(text), buttons);
    box.setTextFormat(Qt::PlainText);  // the text may come from a file
    return box.exec();
}

}  // namespace

void Message_Box_Show(Window_Handle, Box_Icon icon, std::string_view caption, std::string_view text) {
    const auto qt_icon = icon == Box_Icon::Error     ? QMessageBox::Critical
                         : icon == Box_Icon::Warning ? QMessageBox::Warning
                                                     : QMessageBox::Information;
    Show(qt_icon, QMessageBox::Ok, caption, text);
}

bool Message_Box_Ask(Window_Handle, std::string_view caption, std::string_view text) {
    return Show(QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, caption, text) == QMessageBox::Yes;
}

}  // namespace pelm
