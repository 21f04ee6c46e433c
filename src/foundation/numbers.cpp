#include "foundation/numbers.h"

#include <charconv>

#include "foundation/strings.h"

namespace pelm {
namespace {

struct Signed_Text {
    bool negative = false;
    std::string_view digits;
};

Signed_Text Split_Sign(std::string_view text) {
    text = Trim_Left(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    return {negative, text};
}

/// For a number that no double holds: whether it is too close to zero rather than too large.
bool Is_Tiny(std::string_view number) {
    const size_t exponent = number.find_first_of("eE");
    if (exponent != std::string_view::npos) return number.substr(exponent + 1).starts_with('-');
    return number.find_first_not_of('0') == number.find('.');
}

}  // namespace

std::optional<int64_t> Scan_Int(std::string_view& text, int base) {
    auto [negative, digits] = Split_Sign(text);
    if (base == 16 && digits.size() > 2 && (digits.starts_with("0x") || digits.starts_with("0X"))) {
        digits.remove_prefix(2);
    }
    uint64_t magnitude = std::numeric_limits<uint64_t>::max();  // stays when the number is too large
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (error == std::errc::invalid_argument) return std::nullopt;

    text = digits.substr(static_cast<size_t>(end - digits.data()));
    const auto value = Saturate<int64_t>(magnitude);
    return negative ? -value : value;
}

std::optional<double> Scan_Real(std::string_view& text) {
    const auto [negative, digits] = Split_Sign(text);
    // Digits only: "Infant" and "Nancy" are not numbers.
    if (digits.empty() || !(Is_Digit(digits.front()) || digits.front() == '.')) return std::nullopt;

    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::invalid_argument) return std::nullopt;

    const auto length = static_cast<size_t>(end - digits.data());
    if (error == std::errc::result_out_of_range) {
        value = Is_Tiny(digits.substr(0, length)) ? 0 : std::numeric_limits<double>::max();
    }
    text = digits.substr(length);
    return negative ? -value : value;
}

}  // namespace pelm
