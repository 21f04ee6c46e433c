#include "platform/clock.h"

#include <locale.h>

#include <array>
#include <ctime>

namespace pelm {
namespace {

constexpr int Base_Year = 1900;
constexpr int Last_Year = 9999;

std::optional<std::tm> Broken_Down(int64_t instant) {
    const auto seconds = static_cast<std::time_t>(instant);
    std::tm fields{};
    if (instant < 0 || !localtime_r(&seconds, &fields) || fields.tm_year > Last_Year - Base_Year) return std::nullopt;
    return fields;
}

}  // namespace

int64_t Clock_Now() { return std::time(nullptr); }

std::optional<Calendar_Time> Local_Time(int64_t instant) {
    const auto at = Broken_Down(instant);
    if (!at) return std::nullopt;
    return Calendar_Time{at->tm_year + Base_Year, at->tm_mon + 1, at->tm_mday, at->tm_hour, at->tm_min, at->tm_sec};
}

std::string Local_Time_Text(int64_t instant, const char* pattern) {
    static const locale_t english = newlocale(LC_TIME_MASK, "C", nullptr);
    const auto at = Broken_Down(instant);
    if (!at || !english) return {};
    std::array<char, 256> text;
    return {text.data(), strftime_l(text.data(), text.size(), pattern, &*at, english)};
}

}  // namespace pelm
