#pragma once

#include <string>

namespace pelm {

/// The C library's text for an error number; 0 stands for the current one.
std::string Error_Text(int number = 0);

}  // namespace pelm
