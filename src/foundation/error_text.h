#pragma once

#include <optional>
#include <string>

#include "platform/system_error.h"

namespace pelm {

/// The C library's text for an error number; 0 stands for the current one.
std::string Error_Text(int number = 0);

/// "(facility=...) [NAME] sentence" for a code of the platform layer; `None` stands for the thread's last one.
std::string Error_Text_Windows(System_Error code = System_Error::None);

std::string Error_Text_OpenGL(int code);

/// Why the last standard dialog failed, if it did.
std::optional<std::string> Error_Text_Dialog();

}  // namespace pelm
