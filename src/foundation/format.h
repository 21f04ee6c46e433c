#pragma once

#include <cstdarg>
#include <string>

namespace pelm {

/// printf into a string of whatever length it takes.
[[gnu::format(printf, 1, 2)]] std::string String_Format(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string String_Format_List(const char* format, va_list arguments);

}  // namespace pelm
