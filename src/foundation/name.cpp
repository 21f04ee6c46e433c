#include "foundation/name.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "foundation/message.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr size_t Part_Limit = 64;

/// Family, given, middle, prefix and suffix; or the words of a text, before they are sorted into these.
using Parts = std::array<std::string, 5>;

/// Trimmed, and with single blanks.
std::string Tidy(std::string_view text) {
    std::string tidy = String_Trim(text);
    tidy.erase(std::unique(tidy.begin(), tidy.end(), [](char a, char b) { return a == ' ' && b == ' '; }), tidy.end());
    return tidy;
}

/// Those that are not empty, with a blank between them.
std::string Join_Words(std::span<const std::string> words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty() && !word.empty()) text += ' ';
        text += word;
    }
    return text;
}

void Merge(Pelm_Name& name, const Parts& parts) {
    const std::array targets{&name.family, &name.given, &name.middle, &name.prefix, &name.suffix};
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i].empty()) *targets[i] = parts[i];
    }
    name.defined = static_cast<uint8_t>(!name.family.empty() + !name.given.empty() + !name.middle.empty());
}

Parts Parts_Of(const Pelm_Name& name) { return {name.family, name.given, name.middle, name.prefix, name.suffix}; }

/// A text with none of the three is one part, whichever is taken.
char Separator_Of(std::string_view text) {
    if (Contains(text, '^')) return '^';
    if (Contains(text, ',')) return ',';
    return Contains(text, ' ') ? ' ' : '^';
}

/// Makes two parts of "J.R.".
std::string Separate_After_Periods(std::string_view text, char separator) {
    std::string separated;
    for (size_t i = 0; i < text.size(); ++i) {
        separated += text[i];
        if (text[i] == '.' && !text.substr(i + 1).starts_with(separator)) separated += separator;
    }
    return separated;
}

Parts Cut(std::string_view text, char separator, const std::string& as_given) {
    const auto fields = Split(text, separator);
    Parts parts;
    if (fields.size() > parts.size()) {
        Error_Fct(Main_Window, Warning_Level,
                  MARK_BOLD MARK_YELLOW "WARING:" MARK_BLACK " Invalid name string (" MARK_BLUE "%s" MARK_BLACK ")",
                  as_given.c_str());
    }
    for (size_t i = 0; i < std::min(fields.size(), parts.size()); ++i) parts[i] = String_Trim(fields[i]);
    return parts;
}

bool Is_Title(std::string_view word) { return word.size() <= 3 && (word.starts_with("Dr") || word.starts_with("DR")); }
bool Is_Initial(std::string_view word) { return word.size() == 1 || (word.size() == 2 && word[1] == '.'); }
bool Is_Long(std::string_view word) { return word.size() > 2; }

/// Guesses the parts of a name that has only blanks between its words.
Parts Sort_Words(Parts words) {
    const auto take = [&](size_t at) {
        std::rotate(words.begin() + at, words.begin() + at + 1, words.end());
        return std::exchange(words.back(), {});
    };
    Parts parts;
    auto& [family, given, middle, prefix, suffix] = parts;
    if (Is_Title(words[0])) prefix = take(0);
    if (Is_Long(words[0]) && Is_Initial(words[1]) && Is_Long(words[2])) middle = take(1);
    family = take(Is_Initial(words[0]) && Is_Long(words[1]) && Is_Long(words[2]) ? 1 : 0);
    given = Join_Words(words);
    return parts;
}

/// Finds a title in "DR.SMITH" and a middle initial in "JOHN A".
void Detach_Title_And_Initial(Parts& parts) {
    auto& [family, given, middle, prefix, suffix] = parts;
    if (family.starts_with("DR.") || family.starts_with("Dr.") || family.starts_with("dr.")) {
        prefix = family.substr(0, 2);
        family = String_Trim(family.substr(3));
    }
    if (middle.empty() && given.size() >= 2 && given[given.size() - 2] == ' ') {
        middle = given.substr(given.size() - 1);
        given.resize(given.size() - 2);
    }
}

void Trace_Ignored(const char* reason) {
    Error_Fct(Main_Window, Level::Trace_1, "in Make_Pelm_Name_From_Str() %s", reason);
}

std::string Family_First_Text(const Pelm_Name& name, bool comma) {
    if (!name.defined) return {};
    std::string text = name.prefix.empty() ? name.family : name.prefix + ' ' + name.family;
    if (comma) text += ',';
    for (const std::string* part : {&name.given, &name.middle, &name.suffix}) {
        if (!part->empty()) text += ' ' + *part;
    }
    return text;
}

int Compare_Part(const std::string& a, const std::string& b, int if_missing) {
    if (a.empty() != b.empty()) return a.empty() ? -if_missing : if_missing;
    return Compare_No_Case(a, b);
}

}  // namespace

void Make_Pelm_Name(Pelm_Name& name, std::string_view family, std::string_view given, std::string_view middle,
                    std::string_view prefix, std::string_view suffix) {
    const auto part = [](std::string_view text) {
        return Tidy(Before_Nul(text.substr(0, Characters_Size(text, Part_Limit))));
    };
    Merge(name, {part(family), part(given), part(middle), part(prefix), part(suffix)});
}

void Make_Pelm_Name_From_Str(Pelm_Name& name, std::string_view text, Name_Order order) {
    const std::string whole = Before_Nul(text);
    if (name.defined) return Trace_Ignored("Name already defined");
    if (whole.empty()) return Trace_Ignored("input string is empty");
    std::string tidy = Tidy(whole);
    if (tidy.empty()) return Trace_Ignored("input string is only spaces");

    if (Contains(tidy, '^')) order = Name_Order::Family_First;
    const char separator = Separator_Of(tidy);
    if (separator != '^') tidy = Separate_After_Periods(tidy, separator);

    Parts parts = Cut(tidy, separator, whole);
    if (separator == ' ') parts = Sort_Words(std::move(parts));
    Detach_Title_And_Initial(parts);
    if (order == Name_Order::Given_First) std::swap(parts[0], parts[1]);
    Merge(name, parts);
}

void Make_Pelm_Name_From_Field(Pelm_Name& name, size_t width, std::string_view text, Name_Order order) {
    if (!name.defined && !Before_Nul(text).empty()) Make_Pelm_Name_From_Str(name, text.substr(0, width), order);
}

std::string Pelm_Name_To_DICOM(const Pelm_Name& name) {
    if (!name.defined) return {};
    std::string text;
    size_t end = 0;
    for (const std::string& part : Parts_Of(name)) {
        text += part;
        if (!part.empty()) end = text.size();
        text += '^';
    }
    return text.substr(0, end);
}

std::string Pelm_Name_To_Str(const Pelm_Name& name) { return Family_First_Text(name, !name.given.empty()); }
std::string Pelm_Name_To_Str_Comma(const Pelm_Name& name) { return Family_First_Text(name, true); }

std::string Pelm_Name_To_Str_Given_First(const Pelm_Name& name) {
    if (!name.defined) return {};
    std::string text;
    for (const std::string* part : {&name.prefix, &name.given, &name.middle}) {
        if (!part->empty()) text += *part + ' ';
    }
    text += name.family;
    return name.suffix.empty() ? text : text + ' ' + name.suffix;
}

void Pelm_Name_Copy(Pelm_Name& target, const Pelm_Name& source) {
    const uint8_t defined = source.defined;
    Merge(target, Parts_Of(source));
    target.defined = defined;
}

void Pelm_Name_Free(Pelm_Name& name) { name = {}; }
void Pelm_Name_Swap(Pelm_Name& a, Pelm_Name& b) { std::swap(a, b); }

int Pelm_Name_Compare(const Pelm_Name& a, const Pelm_Name& b) {
    if (!a.defined) return b.defined ? -1000 : 0;
    if (!b.defined) return 1000;
    const int by_family = Compare_Part(a.family, b.family, 100);
    return by_family != 0 ? by_family : Compare_Part(a.given, b.given, 10);
}

}  // namespace pelm
