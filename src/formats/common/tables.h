#pragma once

#include <cstdint>
#include <iterator>

// Looking up a code from a file in one of a reader's tables.

namespace pelm {

/// The row for a code that counts from 0, or null.
template <class Table>
auto Row_Of(const Table& table, int64_t code) -> decltype(std::data(table)) {
    return code >= 0 && code < std::ssize(table) ? std::data(table) + code : nullptr;
}

/// A code outside the table changes nothing.
template <class T, class Table>
void Set_From_Code(T& field, const Table& table, int64_t code) {
    if (const auto* value = Row_Of(table, code)) field = *value;
}

/// The first row that has this value in `column`, or null.
template <class Table, class Value, class Column>
auto Find_Row(const Table& table, const Value& value, Column column) -> decltype(std::data(table)) {
    for (const auto& row : table) {
        if (row.*column == value) return &row;
    }
    return nullptr;
}

}  // namespace pelm
