#include "platform/message_box.h"

#include <QMessageBox>
#include <cstdio>

#include "platform/qt/display.h"

namespace pelm {
namespace {

int Show(Window_Handle owner, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons, std::string_view caption,
         std::string_view text) {
    if (!Has_Display()) {
        const std::string line = (caption.empty() ? "" : std::string(caption) + ": ") + std::string(text) + '\n';
        std::fputs(line.c_str(), stderr);
        return QMessageBox::NoButton;
    }
    QMessageBox box(icon, To_Qt_Text(caption), To_Qt_Text(text), buttons, Dialog_Parent(owner));
    box.setTextFormat(Qt::PlainText);  // the text may come from a file
    return box.exec();
}

}  // namespace

void Message_Box_Show(Window_Handle owner, Box_Icon icon, std::string_view caption, std::string_view text) {
    const auto qt_icon = icon == Box_Icon::Error     ? QMessageBox::Critical
                         : icon == Box_Icon::Warning ? QMessageBox::Warning
                                                     : QMessageBox::Information;
    Show(owner, qt_icon, QMessageBox::Ok, caption, text);
}

bool Message_Box_Ask(Window_Handle owner, std::string_view caption, std::string_view text) {
    return Show(owner, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, caption, text) == QMessageBox::Yes;
}

}  // namespace pelm
