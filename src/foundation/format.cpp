#include "foundation/format.h"

#include <cstdio>

namespace pelm {

std::string String_Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::string text = String_Format_List(format, arguments);
    va_end(arguments);
    return text;
}

std::string String_Format_List(const char* format, va_list arguments) {
    char small[256];
    va_list first_try;
    va_copy(first_try, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, first_try);
    va_end(first_try);
    if (length < 0) return {};
    if (static_cast<size_t>(length) < sizeof small) return {small, static_cast<size_t>(length)};

    std::string text(static_cast<size_t>(length), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return text;
}

}  // namespace pelm
