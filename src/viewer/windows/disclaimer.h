#pragma once

#include "platform/window_handle.h"

namespace pelm {

/// Says what the program is not for, and waits. False when the user chooses to quit.
[[nodiscard]] bool Disclaimer_Accepted(Window_Handle owner);

}  // namespace pelm
