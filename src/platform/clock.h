#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pelm {

struct Calendar_Time {
    int year;   ///< in full
    int month;  ///< 1 to 12
    int day;
    int hour;
    int minute;
    int second;
};

/// Seconds since 1 January 1970 UTC, which is how all instants are counted.
int64_t Clock_Now();

/// The instant in the user's time zone; none before 1970 or after the year 9999.
std::optional<Calendar_Time> Local_Time(int64_t instant);

/// The same as text, by a strftime pattern and in English whatever the locale; empty where `Local_Time` gives none.
std::string Local_Time_Text(int64_t instant, const char* pattern = "%d %b %Y  %H:%M:%S");

}  // namespace pelm
