#include "foundation/date_time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "platform/clock.h"

namespace pelm {

std::string Template_Date;
std::string Template_Time;

namespace {

constexpr size_t Nowhere = std::string_view::npos;
constexpr size_t Date_Text_Limit = 12;
constexpr size_t Separator_Reach = 6;  // a date that has separators shows one within so many characters
constexpr size_t Fraction_Digit_Limit = 17;
constexpr int Minutes_Per_Day = 24 * 60;
constexpr int Seconds_Per_Day = Minutes_Per_Day * 60;
constexpr std::string_view Digits = "0123456789";

constexpr std::array Month_Names{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::pair<std::string_view, int> Month_Spellings[] = {
    {"jan", 1},  {"fev", 2}, {"feb", 2}, {"mar", 3}, {"avr", 4}, {"apr", 4},  {"may", 5},  {"juin", 6}, {"jun", 6},
    {"juil", 7}, {"jul", 7}, {"aou", 8}, {"aug", 8}, {"sep", 9}, {"oct", 10}, {"nov", 11}, {"dec", 12},
};

struct Year_Rule {
    int century_pivot;  ///< two-digit years from here on are 19xx
    int first;
};
constexpr Year_Rule Ordinary_Years{60, 1981};
constexpr Year_Rule Birth_Years{10, 1801};
constexpr int Last_Year = 2050;

/// Makes the value undefined and passes on the reason.
Date_Message Refuse(auto& value, Date_Message reason) {
    value = {};
    return reason;
}

/// The pieces of a date's text.
struct Date_Fields {
    std::string_view year;
    std::string_view month;
    std::string_view day;
};

std::optional<char> Text_Separator(std::string_view text) {
    // The first character may be the blank before a one-digit day.
    for (const char c : text.substr(1, Separator_Reach - 1)) {
        if (!Is_Letter_Or_Digit(c)) return c;
    }
    return std::nullopt;
}

std::optional<char> Template_Separator(std::string_view pattern) {
    const size_t at = pattern.find_first_not_of("ymcd");
    return at < Separator_Reach ? std::optional(pattern[at]) : std::nullopt;
}

std::optional<std::array<std::string_view, 3>> Split_In_Three(std::string_view text, char separator) {
    const size_t first = text.find(separator);
    const size_t second = first == Nowhere ? Nowhere : text.find(separator, first + 1);
    if (second == Nowhere) return std::nullopt;
    return {{text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)}};
}

std::optional<Date_Fields> Separated_Fields(std::string_view text, char text_separator, std::string_view pattern,
                                            char pattern_separator) {
    auto pieces = Split_In_Three(text, text_separator);
    const auto meanings = Split_In_Three(pattern, pattern_separator);
    if (!pieces || !meanings) return std::nullopt;

    std::string_view& last = pieces->back();
    last = last.substr(0, last.find_first_not_of(Digits, 2));  // a time may follow

    Date_Fields fields;
    for (size_t i = 0; i < pieces->size(); ++i) {
        const std::string_view piece = (*pieces)[i];
        switch ((*meanings)[i].empty() ? '\0' : (*meanings)[i].front()) {
            case 'd': fields.day = piece.substr(0, 2); break;
            case 'm':
            case 'c': fields.month = piece.substr(0, 3); break;
            case 'y': fields.year = piece.substr(0, 4); break;
            default: return std::nullopt;
        }
    }
    return fields;
}

std::optional<Date_Fields> Fixed_Fields(std::string_view text, std::string_view pattern) {
    const size_t year = pattern.find('y'), month = pattern.find('m'), day = pattern.find('d');
    if (text.size() < pattern.size() || year == Nowhere || month == Nowhere || day == Nowhere) return std::nullopt;

    const auto field = [&](size_t at, size_t long_width) {
        const size_t last = at + long_width - 1;
        return text.substr(at, last < pattern.size() && pattern[last] == pattern[at] ? long_width : 2);
    };
    return Date_Fields{field(year, 4), field(month, 3), text.substr(day, 2)};
}

Date_Message Check_Year(Pelm_Date& date, Date_Kind kind, const Year_Rule& rule) {
    const int year = date.year;
    if (year >= rule.first && year <= Last_Year) return std::nullopt;
    if (kind == Date_Kind::Ordinary && year >= rule.first + 100 && year <= 2099) {
        date.year -= 100;
        return String_Format("fixed a probable Y2K bug. Year in date changed from (%d) to (%d)", year, date.year);
    }
    return Refuse(date, String_Format("invalid year in date (=%d)", year));
}

/// The two characters at `at`, or nothing if the text ends before them.
std::string_view Pair_At(std::string_view text, size_t at) {
    return at + 2 <= text.size() ? text.substr(at, 2) : std::string_view();
}

double Fraction_Of_Second(std::string_view text, std::string_view pattern) {
    const size_t at = pattern.find('f');
    if (at >= text.size()) return 0;
    if (at > 0 && pattern[at - 1] == '.' && text[at - 1] != '.') return 0;

    const size_t width = pattern.substr(at).find_first_not_of('f');
    const std::string_view field = text.substr(at, std::min(width, Fraction_Digit_Limit));
    return To_Double(std::string("0.").append(field.substr(0, field.find_first_not_of(Digits))));
}

void Set_Minutes_Round_The_Clock(Pelm_Time& time, int64_t minutes) {
    minutes = (minutes % Minutes_Per_Day + Minutes_Per_Day) % Minutes_Per_Day;
    time.hour = static_cast<uint8_t>(minutes / 60);
    time.minute = static_cast<uint8_t>(minutes % 60);
}

/// A formatter cannot know whether it has a birth date, so it takes what is valid as either kind.
Pelm_Date Converted(const Pelm_Date& date) {
    if (date.state != Date_State::Text) return date;
    for (const Date_Kind kind : {Date_Kind::Ordinary, Date_Kind::Birth}) {
        Pelm_Date copy = date;
        Pelm_Date_Check(copy, kind);
        if (Is_Set(copy)) return copy;
    }
    return {};
}

Pelm_Time Converted(Pelm_Time time) {
    if (time.state == Date_State::Text) Pelm_Time_Check(time);
    return time;
}

/// Seconds within a millisecond of a whole number are written without decimals.
std::string Seconds_Text(float second, int decimals) {
    const double whole = std::trunc(second), fraction = second - whole;
    if (fraction < 0.001) return String_Format("%02d", Saturate<int>(whole));
    if (fraction > 0.999) return String_Format("%02d", Saturate<int>(whole + 1));
    return String_Format("%0*.*f", decimals + 3, decimals, second);
}

template <class Value>
int Graded_Compare(const Value& a, const Value& b, auto Value::*major, auto Value::*middle, auto Value::*minor) {
    const auto sign = [](auto left, auto right) { return int{left > right} - int{left < right}; };
    const bool a_numeric = a.state == Date_State::Numeric, b_numeric = b.state == Date_State::Numeric;
    if (!a_numeric || !b_numeric) return 1000 * sign(a_numeric, b_numeric);
    if (const int order = sign(a.*major, b.*major)) return 100 * order;
    if (const int order = sign(a.*middle, b.*middle)) return 10 * order;
    return sign(a.*minor, b.*minor);
}

}  // namespace

void Pelm_Date_Set(Pelm_Date& date, int64_t year, int64_t month, int64_t day) {
    date = {};
    date.state = Date_State::Numeric;
    date.year = Narrow<uint16_t>(year).value_or(UINT16_MAX);
    date.month = Narrow<uint8_t>(month).value_or(UINT8_MAX);
    date.day = Narrow<uint8_t>(day).value_or(UINT8_MAX);
}

void Pelm_Time_Set(Pelm_Time& time, int64_t hour, int64_t minute, int64_t second) {
    // Whole days go first, since a float would lose the seconds among them.
    Pelm_Time_Set_Float(time, hour, minute, static_cast<float>(second % Seconds_Per_Day));
}

void Pelm_Time_Set_Float(Pelm_Time& time, int64_t hour, int64_t minute, float second) {
    time = {};
    time.state = Date_State::Numeric;
    time.second = second;
    if (std::in_range<uint8_t>(hour) && std::in_range<uint8_t>(minute)) {
        time.hour = static_cast<uint8_t>(hour);
        time.minute = static_cast<uint8_t>(minute);
    } else {
        Set_Minutes_Round_The_Clock(time, hour % 24 * 60 + minute % Minutes_Per_Day);
    }
}

void Pelm_Time_Set_Hours(Pelm_Time& time, float hours) {
    const float minutes = (hours - std::trunc(hours)) * 60;
    Pelm_Time_Set_Float(time, Saturate<int64_t>(hours), Saturate<int>(minutes), (minutes - std::trunc(minutes)) * 60);
}

bool Pelm_Date_Set_Str(Pelm_Date& date, std::string_view text, std::string_view date_template) {
    const std::string kept = Before_Nul(text.substr(0, Date_Text_Limit));
    if (kept.empty() || date_template.empty()) return false;
    date.state = Date_State::Text;
    date.date_str = kept;
    date.date_template = date_template;
    return true;
}

bool Pelm_Time_Set_Str(Pelm_Time& time, std::string_view text, std::string_view time_template) {
    const std::string kept = Before_Nul(text.substr(0, time_template.size()));
    if (kept.empty()) return false;
    time.state = Date_State::Text;
    time.time_str = kept;
    time.time_template = time_template;
    return true;
}

bool Pelm_Date_Set_Time(Pelm_Date& date, int64_t instant) {
    const auto local = Local_Time(instant);
    if (local) Pelm_Date_Set(date, local->year, local->month, local->day);
    return local.has_value();
}

bool Pelm_Time_Set_Time(Pelm_Time& time, int64_t instant) {
    const auto local = Local_Time(instant);
    if (local) Pelm_Time_Set(time, local->hour, local->minute, local->second);
    return local.has_value();
}

std::optional<Date_Numbers> Pelm_Date_Get(const Pelm_Date& date) {
    if (date.state != Date_State::Numeric) return std::nullopt;
    return Date_Numbers{date.year, date.month, date.day};
}

std::optional<Time_Numbers> Pelm_Time_Get(const Pelm_Time& time) {
    if (time.state != Date_State::Numeric) return std::nullopt;
    return Time_Numbers{time.hour, time.minute, time.second};
}

std::optional<float> Pelm_Time_Hours(const Pelm_Time& time) {
    if (time.state != Date_State::Numeric) return std::nullopt;
    return static_cast<float>(time.hour + time.minute / 60.0 + time.second / 3600.0);
}

int Pelm_Time_Seconds(const Pelm_Time& time) {
    if (time.state != Date_State::Numeric) return 0;
    return Saturate<int>(3600.0 * time.hour + 60.0 * time.minute + std::trunc(time.second));
}

int Pelm_Date_Key(const Pelm_Date& date) {
    if (date.state != Date_State::Numeric) return 0;
    return 12 * 31 * (date.year - 1980) + 31 * (date.month - 1) + (date.day - 1);
}

const char* Month_Name(int month) { return month >= 1 && month <= 12 ? Month_Names[month - 1] : "???"; }

int Month_Number(std::string_view text) {
    for (const auto& [spelling, month] : Month_Spellings) {
        if (Starts_With_No_Case(text, spelling)) return month;
    }
    return 0;
}

Date_Message Pelm_Date_Extract(Pelm_Date& date) {
    if (date.state != Date_State::Text) return std::nullopt;
    const std::string& text = date.date_str;
    const std::string& pattern = Template_Date.empty() ? date.date_template : Template_Date;
    if (text.empty()) return Refuse(date, "Unable to extract date from empty string");
    if (text.starts_with("  ")) return Refuse(date, std::nullopt);  // a field left blank
    if (pattern.empty()) return Refuse(date, "Unable to extract date with empty template");

    const auto in_text = Text_Separator(text), in_pattern = Template_Separator(pattern);
    if (in_text.has_value() != in_pattern.has_value()) {
        return Refuse(date, "Missmatch between date string (" + text + ") and template (" + pattern + ")");
    }
    const auto fields = in_text ? Separated_Fields(text, *in_text, pattern, *in_pattern) : Fixed_Fields(text, pattern);
    if (!fields) return Refuse(date, "Unable to extract date from string");

    const int month = fields->month.size() == 3 ? Month_Number(fields->month) : To_Int(fields->month);
    Pelm_Date_Set(date, To_Int(fields->year), month, To_Int(fields->day));
    return std::nullopt;
}

Date_Message Pelm_Time_Extract(Pelm_Time& time) {
    if (time.state != Date_State::Text) return std::nullopt;
    const std::string& text = time.time_str;
    const std::string& pattern = Template_Time.empty() ? time.time_template : Template_Time;
    if (text.empty()) return Refuse(time, "Unable to extract date from empty string");
    if (pattern.empty()) return Refuse(time, "Unable to extract time with empty template");

    const size_t hour = pattern.find('h'), minute = pattern.find('m'), second = pattern.find('s');
    if (hour != Nowhere && Pair_At(text, hour).empty()) {
        return Refuse(time, "Unable to extract time from string (=" + text + ")");
    }
    if (hour == Nowhere || minute == Nowhere || second == Nowhere) {
        return Refuse(time, "invalid time template (" + pattern + ")");
    }
    // A field that the text reaches is two digits, or blank: "1:15:30" read by pairs would be a different time.
    for (const size_t at : {hour, minute, second}) {
        const std::string_view field = Pair_At(text, at);
        if (field.find_first_not_of(Digits) != Nowhere && field.find_first_not_of(' ') != Nowhere) {
            return Refuse(time, "invalid time (=" + text + ")");
        }
    }
    const double seconds = To_Double(Pair_At(text, second)) + Fraction_Of_Second(text, pattern);
    Pelm_Time_Set_Float(time, To_Int(Pair_At(text, hour)), To_Int(Pair_At(text, minute)), static_cast<float>(seconds));
    return std::nullopt;
}

Date_Message Pelm_Date_Check(Pelm_Date& date, Date_Kind kind) {
    if (auto message = Pelm_Date_Extract(date)) return message;
    if (!Is_Set(date)) return std::nullopt;
    if (date.year == 0 && date.month == 0 && date.day == 0) return Refuse(date, std::nullopt);

    const Year_Rule& rule = kind == Date_Kind::Birth ? Birth_Years : Ordinary_Years;
    if (date.year < 100) date.year += date.year < rule.century_pivot ? 2000 : 1900;
    if (date.month > 12 && date.day <= 12) std::swap(date.month, date.day);

    if (date.day == 0 || date.day > 31) return Refuse(date, String_Format("invalid day in date (=%d)", date.day));
    if (date.month == 0 || date.month > 12) {
        return Refuse(date, String_Format("invalid month in date (=%d)", date.month));
    }
    return Check_Year(date, kind, rule);
}

Date_Message Pelm_Time_Check(Pelm_Time& time) {
    const bool written = time.state == Date_State::Text;
    if (auto message = Pelm_Time_Extract(time)) return message;
    if (!Is_Set(time)) return std::nullopt;
    if (!std::isfinite(time.second)) return Refuse(time, std::nullopt);
    // A written second of 60 is a leap second, the last of its minute; carrying it would move 23:59:60 back a day.
    if (written && time.second >= 60 && time.second < 61 && time.hour < 24 && time.minute < 60) return std::nullopt;

    const double seconds = std::fmod(double{time.second}, Seconds_Per_Day);
    int carry = static_cast<int>(std::floor(seconds / 60));
    time.second = static_cast<float>(seconds - 60.0 * carry);
    if (time.second >= 60) {  // a tiny negative number of seconds rounds up to this
        time.second = 0;
        ++carry;
    }
    Set_Minutes_Round_The_Clock(time, 60 * time.hour + time.minute + carry);
    return std::nullopt;
}

std::string Pelm_Date_Time_To_DICOM(const Pelm_Date& date, const Pelm_Time& time) {
    std::string text;
    if (const Pelm_Date d = Converted(date); Is_Set(d)) text = String_Format("%4d%02d%02d", d.year, d.month, d.day);
    if (const Pelm_Time t = Converted(time); Is_Set(t)) {
        text += String_Format("%02d%02d", t.hour, t.minute) + Seconds_Text(t.second, 6);
    }
    return text;
}

std::string Pelm_Date_Time_To_Str(const Pelm_Date& date, const Pelm_Time& time) {
    std::string text;
    if (const Pelm_Date d = Converted(date); Is_Set(d)) {
        text = String_Format("%02d %s %4d", d.day, Month_Name(d.month), d.year);
    }
    if (const Pelm_Time t = Converted(time); Is_Set(t)) {
        text += String_Format("%s%02d:%02d:", text.empty() ? "" : "  ", t.hour, t.minute) + Seconds_Text(t.second, 3);
    }
    return text;
}

void Pelm_Date_Copy(Pelm_Date& target, const Pelm_Date& source) {
    const Pelm_Date& texts = source.state == Date_State::Text ? source : target;
    target = {source.state, source.year, source.month, source.day, texts.date_str, texts.date_template};
}

void Pelm_Time_Copy(Pelm_Time& target, const Pelm_Time& source) {
    const Pelm_Time& texts = source.state == Date_State::Text ? source : target;
    target = {source.state, source.hour, source.minute, source.second, texts.time_str, texts.time_template};
}

void Pelm_Date_Free(Pelm_Date& date) { date = {}; }
void Pelm_Time_Free(Pelm_Time& time) { time = {}; }
void Pelm_Date_Swap(Pelm_Date& a, Pelm_Date& b) { std::swap(a, b); }
void Pelm_Time_Swap(Pelm_Time& a, Pelm_Time& b) { std::swap(a, b); }

int Pelm_Date_Compare(const Pelm_Date& a, const Pelm_Date& b) {
    return Graded_Compare(a, b, &Pelm_Date::year, &Pelm_Date::month, &Pelm_Date::day);
}

int Pelm_Time_Compare(const Pelm_Time& a, const Pelm_Time& b) {
    return Graded_Compare(a, b, &Pelm_Time::hour, &Pelm_Time::minute, &Pelm_Time::second);
}

}  // namespace pelm
