#include "dicom/decimal_comma.h"

#include <string>

#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {

std::optional<size_t> DS_Decimal_Comma(std::string_view value) {
    const size_t comma = value.find(',');
    if (comma == value.npos || comma == 0 || comma + 1 == value.size()) return std::nullopt;
    if (!Is_Digit(value[comma - 1]) || !Is_Digit(value[comma + 1])) return std::nullopt;
    if (Contains(value.substr(comma + 1), ',') || Contains(value, '.')) return std::nullopt;

    // With the point in its place it must be one number, and nothing else.
    std::string number(Trim(value));
    number[number.find(',')] = '.';
    std::string_view rest = number;
    if (!Scan_Real(rest) || !rest.empty()) return std::nullopt;
    return comma;
}

std::optional<double> DS_Parse(std::string_view value) {
    const auto comma = DS_Decimal_Comma(value);
    if (!comma) return Parse_Real(value);
    std::string number(value);
    number[*comma] = '.';
    return Parse_Real(number);
}

}  // namespace pelm
