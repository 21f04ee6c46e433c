#pragma once

#include <optional>
#include <string>

namespace pelm {

/// The clipboard's text, one Latin-1 byte a character as the keyboard gives them; '?' for any other character.
std::optional<std::string> Clipboard_Text();

}  // namespace pelm
