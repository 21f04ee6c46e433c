#pragma once

#include <string_view>

#include "platform/window_handle.h"

namespace pelm {

enum class Box_Icon { Information, Warning, Error };

/// Shows a box with an OK button and waits for it. With no display the text goes to standard error.
void Message_Box_Show(Window_Handle owner, Box_Icon icon, std::string_view caption, std::string_view text);

/// Asks a yes/no question. One that cannot be shown goes to standard error and counts as No.
[[nodiscard]] bool Message_Box_Ask(Window_Handle owner, std::string_view caption, std::string_view text);

}  // namespace pelm
