#include "foundation/strings.h"

#include <algorithm>

#include "foundation/format.h"
#include "platform/font.h"

namespace pelm {
namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view Leading_Blanks = " \t";
constexpr std::string_view Trailing_Blanks = " \t\n";
constexpr size_t Longest_Quoted = 1024;
constexpr size_t Longest_Bracketed = 4095;

bool Same_No_Case(char a, char b) { return To_Lower(a) == To_Lower(b); }

std::string Convert_Outside_Quotes(std::string_view text, auto convert) {
    std::string result(text);
    bool quoted = false;
    for (char& c : result) {
        if (c == '"') quoted = !quoted;
        if (!quoted) c = convert(c);
    }
    return result;
}

/// Takes the members of a set and its closing bracket off the pattern, and tells whether the set admits `c`.
bool Take_Set(std::string_view& pattern, unsigned char c) {
    std::string_view members = pattern.substr(0, pattern.find_first_of("])"));
    pattern.remove_prefix(std::min(members.size() + 1, pattern.size()));
    const bool negated = members.starts_with('!');
    if (negated) members.remove_prefix(1);

    while (!members.empty()) {
        const size_t last = members.size() >= 3 && members[1] == '-' ? 2 : 0;
        if (c >= static_cast<unsigned char>(members[0]) && c <= static_cast<unsigned char>(members[last])) {
            return !negated;
        }
        members.remove_prefix(last + 1);
    }
    return negated;
}

bool Match_After_Star(std::string_view name, std::string_view pattern) {
    if (pattern.empty()) return true;
    for (; !name.empty(); name.remove_prefix(1)) {
        if (String_Match(name, pattern)) return true;
    }
    return false;
}

bool Match_Part(std::string_view name, std::string_view pattern) {
    for (; !pattern.empty(); name.remove_prefix(1)) {
        const char wanted = pattern.front();
        pattern.remove_prefix(1);
        if (wanted == '*') return Match_After_Star(name, pattern);
        if (name.empty()) return false;
        if (wanted == '[' || wanted == '(') {
            if (!Take_Set(pattern, static_cast<unsigned char>(name.front()))) return false;
        } else if (wanted != '?' && wanted != name.front()) {
            return false;
        }
    }
    return name.empty();
}

std::pair<std::string_view, std::string_view> Split_At_Last_Period(std::string_view text) {
    const size_t period = text.rfind('.');
    return {text.substr(0, period), period == npos ? std::string_view() : text.substr(period + 1)};
}

}  // namespace

std::string To_Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = To_Upper(c);
    return result;
}

std::string To_Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = To_Lower(c);
    return result;
}

int Compare_No_Case(std::string_view a, std::string_view b) {
    const auto [in_a, in_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), Same_No_Case);
    if (in_a == a.end()) return in_b == b.end() ? 0 : -1;
    if (in_b == b.end()) return 1;
    return static_cast<unsigned char>(To_Lower(*in_a)) < static_cast<unsigned char>(To_Lower(*in_b)) ? -1 : 1;
}

bool Equal_No_Case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), Same_No_Case);
}

bool Starts_With_No_Case(std::string_view text, std::string_view prefix) {
    return Equal_No_Case(text.substr(0, prefix.size()), prefix);
}

bool Ends_With_No_Case(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && Equal_No_Case(text.substr(text.size() - suffix.size()), suffix);
}

bool Contains_No_Case(std::string_view text, std::string_view part) { return Find_No_Case(text, part) != npos; }

size_t Find_No_Case(std::string_view text, std::string_view part) {
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(), Same_No_Case);
    return found == text.end() && !part.empty() ? npos : static_cast<size_t>(found - text.begin());
}

std::string_view Trim_Left(std::string_view text, std::string_view characters) {
    return text.substr(std::min(text.find_first_not_of(characters), text.size()));
}

std::string_view Trim_Right(std::string_view text, std::string_view characters) {
    return text.substr(0, text.find_last_not_of(characters) + 1);
}

std::string_view Trim(std::string_view text, std::string_view characters) {
    return Trim_Right(Trim_Left(text, characters), characters);
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    for (size_t end = text.find(separator); end != npos; end = text.find(separator)) {
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    fields.push_back(text);
    return fields;
}

std::vector<std::string_view> Split_Words(std::string_view text, std::string_view delimiters) {
    std::vector<std::string_view> words;
    for (text = Trim_Left(text, delimiters); !text.empty(); text = Trim_Left(text, delimiters)) {
        words.push_back(text.substr(0, text.find_first_of(delimiters)));
        text.remove_prefix(words.back().size());
    }
    return words;
}

std::string String_Trim(std::string_view text) {
    return std::string(Trim_Right(Trim_Left(text, Leading_Blanks), Trailing_Blanks));
}

std::string String_Unquote(std::string_view text) {
    if (text.size() <= Longest_Quoted && text.starts_with('"')) {
        text.remove_prefix(1);
        if (text.ends_with('"')) text.remove_suffix(1);
    }
    return std::string(text);
}

std::string String_Strip_Brackets(std::string_view text) {
    if (text.empty() || text.size() > Longest_Bracketed) return std::string(text);
    text = text.substr(0, std::max<size_t>(Trim_Right(text, Trailing_Blanks).size(), 1));
    if (text.size() > 1 && Contains(")>", text.back())) text.remove_suffix(1);
    text = Trim_Left(text, Leading_Blanks);
    if (text.starts_with('(') || text.starts_with('<')) text.remove_prefix(1);
    return std::string(text);
}

std::string String_Strip_Newline(std::string_view text) {
    for (const char ending : {'\n', '\r', '\n', '\r'}) {
        if (text.ends_with(ending)) text.remove_suffix(1);
    }
    return std::string(text);
}

std::string String_Lower(std::string_view text) {
    return Convert_Outside_Quotes(text, [](char c) { return To_Lower(c); });
}

std::string String_Upper(std::string_view text) {
    return Convert_Outside_Quotes(text, [](char c) { return To_Upper(c); });
}

std::string String_Capitalize(std::string_view text) {
    return Convert_Outside_Quotes(text, [in_word = false](char c) mutable {
        const char converted = in_word ? To_Lower(c) : To_Upper(c);
        in_word = !Contains(" ,.-'", c);
        return converted;
    });
}

std::optional<std::string_view> String_Token(std::string_view& text, std::string_view delimiters) {
    if (text.empty()) return std::nullopt;
    bool quoted = false;
    int64_t depth = 0;
    size_t end = 0;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        depth += (c == '[') - (c == ']');
        if (depth == 0 && Contains(delimiters, c)) break;
    }
    const std::string_view token = text.substr(0, end);
    text = Trim_Left(text.substr(end), delimiters);
    return token;
}

std::vector<std::string> String_Tokens(std::string_view text, std::string_view delimiters) {
    std::vector<std::string> tokens;
    while (const auto token = String_Token(text, delimiters)) tokens.emplace_back(*token);
    return tokens;
}

bool String_Match(std::string_view name, std::string_view pattern) {
    const auto [name_base, name_extension] = Split_At_Last_Period(name);
    const auto [pattern_base, pattern_extension] = Split_At_Last_Period(pattern);
    return Match_Part(name_base, pattern_base) && Match_Part(name_extension, pattern_extension);
}

std::string String_Identifier(std::string_view text) {
    std::string identifier = To_Upper(text);
    std::erase_if(identifier, [](char c) { return !Is_Letter_Or_Digit(c) && c != '_'; });
    return identifier;
}

std::string String_Make_Symbol(std::string_view text) {
    std::string symbol;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == ':' && at + 1 < text.size() && text[at + 1] != ';') {
            symbol += String_Format("%02x", static_cast<unsigned char>(text[++at]));
        } else {
            symbol += Is_Letter_Or_Digit(text[at]) ? text[at] : '_';
        }
    }
    return symbol;
}

std::string String_Byte_Size(int64_t count) {
    constexpr std::pair<int, const char*> Units[] = {{40, "Tb"}, {30, "Gb"}, {20, "Mb"}, {10, "Kb"}};
    for (const auto& [bits, name] : Units) {
        const int64_t unit = int64_t{1} << bits;
        if (count >= unit) return String_Format("%.2f %s", static_cast<float>(count) / static_cast<float>(unit), name);
    }
    return String_Format("%lld bytes", static_cast<long long>(count));
}

std::string String_Thousands(int64_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (size_t at = 0; at < digits.size(); ++at) {
        if (at > 0 && Is_Digit(digits[at - 1]) && (digits.size() - at) % 3 == 0) text += ',';
        text += digits[at];
    }
    return text;
}

size_t Characters_Size(std::string_view text, size_t count) {
    if (text.size() <= count) return text.size();  // no character is shorter than a byte
    size_t at = 0;
    for (; count > 0 && at < text.size(); --count) at += Character_Size(text.substr(at));
    return at;
}

size_t Character_Count(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) at += Character_Size(text.substr(at));
    return count;
}

}  // namespace pelm
