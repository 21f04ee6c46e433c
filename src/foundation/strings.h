#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Texts are 8-bit. Classes and case are those of ASCII in every locale; any other byte has neither.

namespace pelm {

constexpr bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool Is_Upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool Is_Lower(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool Is_Letter(char c) { return Is_Upper(c) || Is_Lower(c); }
constexpr bool Is_Letter_Or_Digit(char c) { return Is_Letter(c) || Is_Digit(c); }
constexpr bool Is_Hex_Digit(char c) { return Is_Digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
constexpr bool Is_Space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool Is_Printable(char c) { return c >= ' ' && c <= '~'; }

/// The characters of `Is_Space`.
inline constexpr std::string_view White_Space = " \t\n\v\f\r";

constexpr char To_Upper(char c) { return Is_Lower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char To_Lower(char c) { return Is_Upper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
std::string To_Upper(std::string_view text);
std::string To_Lower(std::string_view text);

constexpr bool Contains(std::string_view text, std::string_view part) { return text.find(part) != text.npos; }
constexpr bool Contains(std::string_view text, char c) { return text.find(c) != text.npos; }

/// What a fixed-width field holds before its first NUL.
inline std::string Before_Nul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

/// -1, 0 or 1, as the lower-cased texts compare.
int Compare_No_Case(std::string_view a, std::string_view b);
bool Equal_No_Case(std::string_view a, std::string_view b);
bool Starts_With_No_Case(std::string_view text, std::string_view prefix);
bool Ends_With_No_Case(std::string_view text, std::string_view suffix);
bool Contains_No_Case(std::string_view text, std::string_view part);

/// Where `part` first stands, or `npos`.
size_t Find_No_Case(std::string_view text, std::string_view part);

/// The text without these characters at its start, its end or both.
std::string_view Trim_Left(std::string_view text, std::string_view characters = White_Space);
std::string_view Trim_Right(std::string_view text, std::string_view characters = White_Space);
std::string_view Trim(std::string_view text, std::string_view characters = White_Space);

/// The bytes that the first `count` characters of a text take. A valid UTF-8 sequence is one character, and so is any
/// other byte, which is drawn as Latin-1.
size_t Characters_Size(std::string_view text, size_t count);

/// The number of characters, counted in the same way.
size_t Character_Count(std::string_view text);

/// The fields between separators, empty ones included: there is always one more field than separators.
std::vector<std::string_view> Split(std::string_view text, char separator);

/// The runs of characters that are not delimiters; none is empty.
std::vector<std::string_view> Split_Words(std::string_view text, std::string_view delimiters = White_Space);

// The five above give views into their text, which a temporary string would not outlive: name it first.
void Trim_Left(std::same_as<std::string> auto&&, std::string_view = {}) = delete;
void Trim_Right(std::same_as<std::string> auto&&, std::string_view = {}) = delete;
void Trim(std::same_as<std::string> auto&&, std::string_view = {}) = delete;
void Split(std::same_as<std::string> auto&&, char) = delete;
void Split_Words(std::same_as<std::string> auto&&, std::string_view = {}) = delete;

/// Without leading blanks and tabs, and without trailing blanks, tabs and line feeds. Carriage returns stay.
[[nodiscard]] std::string String_Trim(std::string_view text);

/// A text that begins with a double quote loses it, and one at its end. One of over 1024 characters stays as it is.
[[nodiscard]] std::string String_Unquote(std::string_view text);

/// Trims, then drops one leading '(' or '<' and one trailing ')' or '>'. One of 4096 characters or more stays as it is.
[[nodiscard]] std::string String_Strip_Brackets(std::string_view text);

/// Without up to two line ends.
[[nodiscard]] std::string String_Strip_Newline(std::string_view text);

/// Case changes that leave alone what stands between double quotes.
[[nodiscard]] std::string String_Lower(std::string_view text);
[[nodiscard]] std::string String_Upper(std::string_view text);
[[nodiscard]] std::string String_Capitalize(std::string_view text);

/// Takes the next token, and the delimiters after it, off the front of `text`; nothing once that is empty.
/// Delimiters between double quotes or square brackets do not split. A leading delimiter gives an empty token.
std::optional<std::string_view> String_Token(std::string_view& text, std::string_view delimiters);

/// All the tokens that `String_Token` would give.
std::vector<std::string> String_Tokens(std::string_view text, std::string_view delimiters);

/// Matches base against base and extension against extension, case-sensitively, with '?', '*', "[a-z]" and "[!a-z]".
/// A star with more pattern after it never leaves that pattern an empty remainder.
bool String_Match(std::string_view name, std::string_view pattern);

/// The letters, upper-cased, the digits and the underscores of the text.
[[nodiscard]] std::string String_Identifier(std::string_view text);

/// Underscores for all but letters and digits, except that ":c" becomes the two hexadecimal digits of c.
[[nodiscard]] std::string String_Make_Symbol(std::string_view text);

/// "1023 bytes", "1.50 Mb".
std::string String_Byte_Size(int64_t count);

/// "-1,234,567".
std::string String_Thousands(int64_t count);

}  // namespace pelm
