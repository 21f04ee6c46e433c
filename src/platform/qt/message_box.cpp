#include <QMessageBox>

#include "platform/qt/box_presenter.h"
#include "platform/qt/display.h"

namespace pelm {

bool Present_Qt_Box(Window_Handle owner, Box_Icon icon, bool question, std::string_view caption,
                    std::string_view text) {
    const auto qt_icon = question                    ? QMessageBox::Question
                         : icon == Box_Icon::Error   ? QMessageBox::Critical
                         : icon == Box_Icon::Warning ? QMessageBox::Warning
                                                     : QMessageBox::Information;
    const auto buttons = question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(qt_icon, To_Qt_Text(caption), To_Qt_Text(text), buttons, Dialog_Parent(owner));
    box.setTextFormat(Qt::PlainText);  // the text may come from a file
    return box.exec() == QMessageBox::Yes;
}

}  // namespace pelm
