#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelm {

/// The number of bytes of the first character of a text that is not empty: those of a well-formed UTF-8 sequence,
/// else 1.
size_t Character_Size(std::string_view text);

/// Appends `text`, written in the character set that the C library names `encoding`, to `target` in UTF-8. A byte that
/// starts no character of the set becomes U+FFFD. False, with nothing appended, if the set is unknown.
[[nodiscard]] bool Text_Append_UTF8(std::string& target, std::string_view text, const char* encoding);

}  // namespace pelm
