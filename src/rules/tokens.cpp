#include "rules/tokens.h"

#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr std::string_view Operator_Characters = "=<>!|&^+-*/%@";

bool Is_Exponent_Sign(std::string_view line, size_t at) {
    if (at < 2 || !Is_Sign(line[at]) || To_Lower(line[at - 1]) != 'e') return false;
    if (at + 1 == line.size() || !Is_Digit(line[at + 1])) return false;

    // The digits must be a whole word: "0x1e-3" and "INT_1E-3" are subtractions.
    const std::string_view before = Trim_Right(line.substr(0, at - 1), "0123456789.");
    return before.size() < at - 1 && (before.empty() || !(Is_Letter(before.back()) || before.back() == '_'));
}

}  // namespace

std::string Rules_Space_Operators(std::string_view line) {
    std::string spaced;
    bool quoted = false, in_operator = false;
    for (size_t at = 0; at < line.size(); ++at) {
        const char c = line[at];
        const bool is_operator = !quoted && Contains(Operator_Characters, c) && !Is_Exponent_Sign(line, at);
        if (is_operator != in_operator) spaced += ' ';
        in_operator = is_operator;
        if (c == '"') quoted = !quoted;
        spaced += c;
    }
    if (in_operator) spaced += ' ';
    return spaced;
}

std::optional<std::string_view> Rules_Token(std::string_view& text, std::string_view separators) {
    if (text.empty()) return std::nullopt;
    bool quoted = false;
    size_t depth = 0, end = 0;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if (c == ')' && depth > 0) --depth;
        if (depth == 0 && Contains(separators, c)) break;
    }
    const std::string_view token = text.substr(0, end);
    text = Trim_Left(text.substr(end), separators);
    return token;
}

std::vector<std::string> Rules_Split(std::string_view text) {
    const std::string trimmed = String_Trim(text);
    std::string_view rest = trimmed;
    std::vector<std::string> tokens;
    while (const auto token = Rules_Token(rest, " \t")) tokens.emplace_back(*token);
    return tokens;
}

std::vector<std::string> Rules_Split_Sub_Expression(std::string_view token) {
    return Rules_Split(String_Strip_Brackets(token));
}

}  // namespace pelm
