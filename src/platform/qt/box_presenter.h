#pragma once

#include <string_view>

#include "platform/message_box.h"

namespace pelm {

/// Shows a message box and waits for it: with OK alone, or for a `question`, Yes and No. True for Yes.
using Box_Presenter = bool (*)(Window_Handle owner, Box_Icon icon, bool question, std::string_view caption,
                               std::string_view text);

/// The application's presenter while it runs, or null: the boxes are then written to standard error.
void Box_Presenter_Set(Box_Presenter present);

/// The one that shows them on the display.
bool Present_Qt_Box(Window_Handle owner, Box_Icon icon, bool question, std::string_view caption, std::string_view text);

}  // namespace pelm
