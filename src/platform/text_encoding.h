#pragma once

#include <string>
#include <string_view>

namespace pelm {

/// Appends `text`, written in the character set that the C library names `encoding`, to `target` in UTF-8. A byte that
/// starts no character of the set becomes U+FFFD. False, with nothing appended, if the set is unknown.
[[nodiscard]] bool Text_Append_UTF8(std::string& target, std::string_view text, const char* encoding);

}  // namespace pelm
