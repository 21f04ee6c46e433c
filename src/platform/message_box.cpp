#include "platform/message_box.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/qt/box_presenter.h"

namespace pelm {
namespace {

// Only a running application sets it, so that a program without a display never loads the window libraries.
std::atomic<Box_Presenter> presenter = nullptr;

bool Show(Window_Handle owner, Box_Icon icon, bool question, std::string_view caption, std::string_view text) {
    if (const Box_Presenter present = presenter.load()) return present(owner, icon, question, caption, text);
    const std::string line = (caption.empty() ? "" : std::string(caption) + ": ") + std::string(text) + '\n';
    std::fputs(line.c_str(), stderr);
    return false;
}

}  // namespace

void Box_Presenter_Set(Box_Presenter present) { presenter.store(present); }

void Message_Box_Show(Window_Handle owner, Box_Icon icon, std::string_view caption, std::string_view text) {
    Show(owner, icon, false, caption, text);
}

bool Message_Box_Ask(Window_Handle owner, std::string_view caption, std::string_view text) {
    return Show(owner, Box_Icon::Information, true, caption, text);
}

}  // namespace pelm
