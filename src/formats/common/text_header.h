#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/input.h"

// Headers that are text: lines, key and value, keyword tables.

namespace pelm {

/// The complaints that most text headers share.
void Report_Long_Line(Window_Handle context, const std::string& line);
void Report_Bad_Character(Window_Handle context, char character);

/// Where text headers differ in how they are cut into lines.
struct Line_Rules {
    size_t longest = 255;  ///< a line with more characters fails the read
    void (*report_long)(Window_Handle, const std::string& line) = Report_Long_Line;

    /// Called for each character that is neither printable ASCII, a tab nor NUL; null to accept them in silence.
    void (*report_bad)(Window_Handle, char) = Report_Bad_Character;
    char bad_becomes = 0;  ///< what is stored for such a character; 0 keeps it

    bool form_feed_ends = true;  ///< a form feed ends its line and the header
};

/// Reads lines and leaves the input just behind the last one, where the pixels may start. Carriage returns are dropped.
///
///     Line_Reader lines(input, {.longest = 509});
///     while (const auto line = lines.Next()) { ... }
///     if (lines.Failed()) return false;
class Line_Reader {
public:
    explicit Line_Reader(Input& input, const Line_Rules& rules = {}) : input_(input), rules_(rules) {}

    /// The next line without its ending; nothing at the end of the header or after a failure, which has been reported.
    std::optional<std::string> Next();

    bool Failed() const { return failed_; }

    /// The number of the line given last, from 1.
    int Number() const { return number_; }

private:
    char Checked(char character);

    Input& input_;
    Line_Rules rules_;
    int number_ = 0;
    int complaints_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

struct Key_Value {
    std::string key;
    std::string value;
};

/// Splits at the first `separator` and trims both sides; nothing for a line without one.
std::optional<Key_Value> Split_Key_Value(std::string_view line, std::string_view separator);

/// A key and what it does.
template <class... Arguments>
struct Keyword {
    std::string_view key;
    void (*apply)(Arguments...);
};

/// A word that a header has for a code.
template <class T>
struct Named_Value {
    std::string_view key;
    T value;
};

/// The row of a table whose `key` is this one, or null.
template <class Table>
auto Find_Keyword(const Table& table, std::string_view key) -> decltype(std::data(table)) {
    for (const auto& row : table) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

/// A word that the table lacks changes nothing.
template <class T, class Table>
void Set_Named_Value(T& field, const Table& table, std::string_view word) {
    if (const auto* row = Find_Keyword(table, word)) field = row->value;
}

}  // namespace pelm
