#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A reader stores a date or time as numbers, or as the text that it found with a template such as "dd-ccc-yy" or
// "hhmmss.ffffff". Texts are converted later, by the checks, so that the conversion rules can still replace the
// template.
//
// Template letters: d day, m month ("mmm" for its name) or minute, c month name (between separators only), y year,
// h hour, s second, f fraction digit. Any other character only takes up its place.

namespace pelm {

enum class Date_State : uint8_t { Undefined = 0, Numeric = 1, Text = 2 };

struct Pelm_Date {
    Date_State state = Date_State::Undefined;
    uint16_t year = 0;  ///< may have two digits until `Pelm_Date_Check`
    uint8_t month = 0;
    uint8_t day = 0;
    std::string date_str;
    std::string date_template;

    bool operator==(const Pelm_Date&) const = default;
};

struct Pelm_Time {
    Date_State state = Date_State::Undefined;
    uint8_t hour = 0;
    uint8_t minute = 0;
    float second = 0;
    std::string time_str;
    std::string time_template;

    bool operator==(const Pelm_Time&) const = default;
};

/// When not empty, these replace the template of every value that is converted.
extern std::string Template_Date;
extern std::string Template_Time;

/// Whether the value holds anything, as numbers or as text.
inline bool Is_Set(const Pelm_Date& date) { return date.state != Date_State::Undefined; }
inline bool Is_Set(const Pelm_Time& time) { return time.state != Date_State::Undefined; }

// Numbers are taken as they come; the checks judge them. One too large for its field never wraps into a valid one.
void Pelm_Date_Set(Pelm_Date& date, int64_t year, int64_t month, int64_t day);
void Pelm_Time_Set(Pelm_Time& time, int64_t hour, int64_t minute, int64_t second);
void Pelm_Time_Set_Float(Pelm_Time& time, int64_t hour, int64_t minute, float second);
void Pelm_Time_Set_Hours(Pelm_Time& time, float hours);

// Keep the text for later: 12 characters of a date, as many of a time as its template has.
// With an empty text or template nothing changes and the result is false.
bool Pelm_Date_Set_Str(Pelm_Date& date, std::string_view text, std::string_view date_template);
bool Pelm_Time_Set_Str(Pelm_Time& time, std::string_view text, std::string_view time_template);

// From seconds since 1970, in local time. If there is no such time nothing changes and the result is false.
bool Pelm_Date_Set_Time(Pelm_Date& date, int64_t instant);
bool Pelm_Time_Set_Time(Pelm_Time& time, int64_t instant);
inline bool Pelm_Time_Set_Time32(Pelm_Time& time, int32_t instant) { return Pelm_Time_Set_Time(time, instant); }

struct Date_Numbers {
    int year;
    int month;
    int day;
};

struct Time_Numbers {
    int hour;
    int minute;
    float second;
};

// These read numeric values only, and give none or 0 for the others.
std::optional<Date_Numbers> Pelm_Date_Get(const Pelm_Date& date);
std::optional<Time_Numbers> Pelm_Time_Get(const Pelm_Time& time);
std::optional<float> Pelm_Time_Hours(const Pelm_Time& time);
int Pelm_Time_Seconds(const Pelm_Time& time);  ///< whole seconds since midnight
int Pelm_Date_Key(const Pelm_Date& date);      ///< grows with the date; 0 on 1 January 1980

/// "Jan" to "Dec", or "???".
const char* Month_Name(int month);

/// 1 to 12 from the start of an English or French name in any case, or 0.
int Month_Number(std::string_view text);

/// What a conversion or check has to tell the user, if anything.
using Date_Message = std::optional<std::string>;

// Turn a value held as text into numbers. One that cannot be read becomes undefined.
Date_Message Pelm_Date_Extract(Pelm_Date& date);
Date_Message Pelm_Time_Extract(Pelm_Time& time);

/// Birth dates reach back to 1801, others to 1981.
enum class Date_Kind { Ordinary, Birth };

/// Converts a text, expands a two-digit year and repairs what it can. An impossible date becomes undefined.
Date_Message Pelm_Date_Check(Pelm_Date& date, Date_Kind kind = Date_Kind::Ordinary);

/// Converts a text and carries seconds and minutes over, either way, round the clock.
Date_Message Pelm_Time_Check(Pelm_Time& time);

// What is undefined is left out, so {} stands for "no date" or "no time".
std::string Pelm_Date_Time_To_DICOM(const Pelm_Date& date, const Pelm_Time& time);  ///< "20190305102005.250000"
std::string Pelm_Date_Time_To_Str(const Pelm_Date& date, const Pelm_Time& time);    ///< "05 Mar 2019  10:20:05.250"

// Only a source held as text replaces the target's texts.
void Pelm_Date_Copy(Pelm_Date& target, const Pelm_Date& source);
void Pelm_Time_Copy(Pelm_Time& target, const Pelm_Time& source);
void Pelm_Date_Free(Pelm_Date& date);
void Pelm_Time_Free(Pelm_Time& time);
void Pelm_Date_Swap(Pelm_Date& a, Pelm_Date& b);
void Pelm_Time_Swap(Pelm_Time& a, Pelm_Time& b);

// Negative when `a` comes first. The size tells where they differ: 100 year or hour, 10 month or minute, 1 day or
// second; 1000 when only one is numeric, the other coming first.
int Pelm_Date_Compare(const Pelm_Date& a, const Pelm_Date& b);
int Pelm_Time_Compare(const Pelm_Time& a, const Pelm_Time& b);

}  // namespace pelm
