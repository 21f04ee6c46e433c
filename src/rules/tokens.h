#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

/// Puts a blank on either side of each run of operator characters outside quotes. The sign in "1e-3" is none.
std::string Rules_Space_Operators(std::string_view line);

/// Takes the next token, and the separators after it, off the front of `text`; nothing once that is empty.
/// Separators between double quotes or parentheses do not split.
std::optional<std::string_view> Rules_Token(std::string_view& text, std::string_view separators);

/// The tokens between blanks and tabs.
std::vector<std::string> Rules_Split(std::string_view text);

/// Whether the token has the shape "(gggg,eeee)".
constexpr bool Rules_Is_Tag(std::string_view token) {
    return token.size() > 10 && token[0] == '(' && token[5] == ',' && token[10] == ')';
}

constexpr bool Rules_Is_Sub_Expression(std::string_view token) {
    return token.starts_with('(') && !Rules_Is_Tag(token);
}

/// The tokens between the parentheses of a sub-expression.
std::vector<std::string> Rules_Split_Sub_Expression(std::string_view token);

constexpr bool Is_Sign(char c) { return c == '-' || c == '+'; }

}  // namespace pelm
