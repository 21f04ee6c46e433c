#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

// Numbers that come from a file: conversions that are defined for every value, and parsing that ignores the locale.

namespace pelm {

/// Truncates toward zero and clamps to the range of `To`; not-a-number gives 0. A plain cast of a value out of range
/// is undefined.
template <std::integral To>
constexpr To Saturate(std::floating_point auto value) {
    using Limits = std::numeric_limits<To>;
    if (value >= static_cast<decltype(value)>(Limits::max())) return Limits::max();
    if (value > static_cast<decltype(value)>(Limits::min())) return static_cast<To>(value);
    return value < 1 ? Limits::min() : To{0};
}

template <std::integral To>
constexpr To Saturate(std::integral auto value) {
    using Limits = std::numeric_limits<To>;
    if (std::cmp_greater(value, Limits::max())) return Limits::max();
    return std::cmp_less(value, Limits::min()) ? Limits::min() : static_cast<To>(value);
}

/// The value, truncated toward zero, if `To` can hold it.
template <std::integral To>
constexpr std::optional<To> Narrow(std::floating_point auto value) {
    using Limits = std::numeric_limits<To>;
    const long double wide = value;
    if (!(wide > Limits::min() - 1.0L && wide < Limits::max() + 1.0L)) return std::nullopt;
    return static_cast<To>(value);
}

template <std::integral To>
constexpr std::optional<To> Narrow(std::integral auto value) {
    return std::in_range<To>(value) ? std::optional<To>(static_cast<To>(value)) : std::nullopt;
}

/// Takes a number off the front of `text` as scanf's %d or %f would: white space, a sign, digits. Without one, `text`
/// stays as it is. A number out of range saturates.
std::optional<int64_t> Scan_Int(std::string_view& text, int base = 10);
std::optional<double> Scan_Real(std::string_view& text);

/// The number that `text` starts with, if any.
inline std::optional<int64_t> Parse_Int(std::string_view text, int base = 10) { return Scan_Int(text, base); }
inline std::optional<double> Parse_Real(std::string_view text) { return Scan_Real(text); }

/// The number that `text` starts with, or 0.
inline int32_t To_Int(std::string_view text) { return Saturate<int32_t>(Parse_Int(text).value_or(0)); }
inline double To_Double(std::string_view text) { return Parse_Real(text).value_or(0); }
inline float To_Float(std::string_view text) { return static_cast<float>(To_Double(text)); }

}  // namespace pelm
