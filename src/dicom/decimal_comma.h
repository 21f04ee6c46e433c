#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Some machines write decimal strings with the decimal comma of their locale: a pixel spacing of "0,7\0,7".

namespace pelm {

/// Where one DS value has its decimal comma: a number without a point and with a single comma, between digits. Any
/// other comma ("1,234,5", "0.5,0.7") may as well separate values, and is none.
std::optional<size_t> DS_Decimal_Comma(std::string_view value);

/// One DS value as a number, reading a decimal comma as the point; none for text such as "NaN", "Inf" or "".
std::optional<double> DS_Parse(std::string_view value);

/// One DS value as a number, reading a decimal comma as the point; 0 when it is none.
inline double DS_To_Double(std::string_view value) { return DS_Parse(value).value_or(0); }

}  // namespace pelm
