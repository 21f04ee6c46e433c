#include "foundation/date_time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/clock.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

Pelm_Date Date(int year, int month, int day) {
    Pelm_Date date;
    Pelm_Date_Set(date, year, month, day);
    return date;
}

Pelm_Date Date(std::string_view text, std::string_view pattern) {
    Pelm_Date date;
    Pelm_Date_Set_Str(date, text, pattern);
    return date;
}

Pelm_Time Time(int hour, int minute, float second) {
    Pelm_Time time;
    Pelm_Time_Set_Float(time, hour, minute, second);
    return time;
}

Pelm_Time Time(std::string_view text, std::string_view pattern) {
    Pelm_Time time = Time(10, 20, 45);  // nothing of this may show through
    Pelm_Time_Set_Str(time, text, pattern);
    return time;
}

TEST(Date, Is_Converted_Repaired_Or_Refused) {
    const struct {
        Pelm_Date date;
        const char* result;
        const char* message = "";
        Date_Kind kind = Date_Kind::Ordinary;
    } cases[] = {
        {Date("20190315", "yyyymmdd"), "20190315"},
        {Date("15FEV99", "ddmmmyy"), "19990215"},
        {Date(" 5-Mar-19", "dd-ccc-yy"), "20190305"},
        {Date("03/15/2019", "dd.mm.yyyy"), "20190315"},
        {Date("3/5/19 10:20", "mm/dd/yy"), "20190305"},
        {Date("        ", "yyyymmdd"), ""},
        {Date("00000000", "yyyymmdd"), ""},
        {Date("2019-03-15 10:20", "yyyymmdd"), "",
         "Missmatch between date string (2019-03-15 1) and template (yyyymmdd)"},
        {Date("2019-03", "yyyy-mm-dd"), "", "Unable to extract date from string"},
        {Date("2019-03-15", "yyyy--dd"), "", "Unable to extract date from string"},
        {Date("2", "yyyymmdd"), "", "Unable to extract date from string"},
        {Date(2019, 2, 31), "20190231"},
        {Date(2019, 3, 32), "", "invalid day in date (=32)"},
        {Date(2019, 3, 257), "", "invalid day in date (=255)"},
        {Date(2019, 13, 13), "", "invalid month in date (=13)"},
        {Date(59, 1, 1), "", "invalid year in date (=2059)"},
        {Date(80, 1, 1), "", "invalid year in date (=1980)"},
        {Date(2081, 1, 1), "19810101", "fixed a probable Y2K bug. Year in date changed from (2081) to (1981)"},
        {Date(9, 1, 1), "20090101", "", Date_Kind::Birth},
        {Date(10, 1, 1), "19100101", "", Date_Kind::Birth},
        {Date(2095, 1, 1), "", "invalid year in date (=2095)", Date_Kind::Birth},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.date.date_str + " " + std::to_string(c.date.year));
        EXPECT_EQ(Pelm_Date_Check(c.date, c.kind).value_or(""), c.message);
        EXPECT_EQ(Pelm_Date_Time_To_DICOM(c.date, {}), c.result);
    }
}

TEST(Time, Is_Converted_Carried_Or_Refused) {
    const struct {
        Pelm_Time time;
        const char* result;
        const char* message = "";
    } cases[] = {
        {Time("123456.7", "hhmmss.ffffff"), "12:34:56.700"},
        {Time("12345678", "hhmmss.ffffff"), "12:34:56"},
        {Time("123456251", "hhmmssff"), "12:34:56.250"},
        {Time("1234", "hhmmss"), "12:34:00"},
        {Time("12:3", "hh:mm:ss"), "12:00:00"},
        {Time("235960", "hhmmss.ffffff"), "23:59:60"},
        {Time("23:59:60.5", "hh:mm:ss.ffff"), "23:59:60.500"},
        {Time("1:15:30", "hh:mm:ss.ffff"), "", "invalid time (=1:15:30)"},
        {Time("12:1x:30", "hh:mm:ss.ffff"), "", "invalid time (=12:1x:30)"},
        {Time("1215-3", "hhmmss.ffffff"), "", "invalid time (=1215-3)"},
        {Time("123461", "hhmmss.ffffff"), "12:35:01"},
        {Time("1", "hhmmss"), "", "Unable to extract time from string (=1)"},
        {Time("1234", "mmss"), "", "invalid time template (mmss)"},
        {Time(10, 59, 75), "11:00:15"},
        {Time(23, 59, 60), "00:00:00"},
        {Time(30, 300, 0), "11:00:00"},
        {Time(0, 0, 18000), "05:00:00"},
        {Time(0, 0, -60), "23:59:00"},
        {Time(10, 0, -1e-9F), "10:00:00"},
        {Time(1, 2, 59.9996F), "01:02:60"},
        {Time(1, 2, NAN), ""},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.time.time_str + " " + std::to_string(c.time.second));
        EXPECT_EQ(Pelm_Time_Check(c.time).value_or(""), c.message);
        EXPECT_EQ(Pelm_Date_Time_To_Str({}, c.time), c.result);
    }
}

TEST(Date_Time, Global_Templates_Win) {
    const Scoped date_template(Template_Date, "ddmmyyyy");
    const Scoped time_template(Template_Time, "ssmmhh");
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(Date("05032019", "yyyymmdd"), Time("010203", "hhmmss")), "20190305030201");
}

TEST(Date_Time, Prints_A_Birth_Date_That_Is_Still_Text) {
    const Pelm_Date birth = Date("19450305", "yyyymmdd");
    EXPECT_EQ(Pelm_Date_Time_To_Str(birth, Time(10, 20, 5.25F)), "05 Mar 1945  10:20:05.250");
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(birth, Time(10, 20, 5.25F)), "19450305102005.250000");
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(Date("18000305", "yyyymmdd"), {}), "");
}

TEST(Date_Time, Numbers_And_Order) {
    Pelm_Time time;
    Pelm_Time_Set_Hours(time, 10.515625F);
    EXPECT_EQ(time, Time(10, 30, 56.25F));
    EXPECT_EQ(Pelm_Time_Hours(time), 10.515625F);
    EXPECT_EQ(Pelm_Time_Seconds(time), 37856);
    EXPECT_FALSE(Pelm_Time_Get(Time("123456", "hhmmss")));
    EXPECT_EQ(Pelm_Date_Key(Date(1981, 2, 2)), 372 + 31 + 1);

    EXPECT_EQ(Pelm_Date_Compare(Date(2018, 12, 31), Date(2019, 1, 1)), -100);
    EXPECT_EQ(Pelm_Date_Compare(Date(2019, 2, 1), Date(2019, 1, 31)), 10);
    EXPECT_EQ(Pelm_Date_Compare(Date("20190315", "yyyymmdd"), Date(2000, 1, 1)), -1000);
    EXPECT_EQ(Pelm_Date_Compare(Date("20190315", "yyyymmdd"), {}), 0);
    EXPECT_EQ(Pelm_Time_Compare(Time(1, 2, 3.5F), Time(1, 2, 3.25F)), 1);
}

TEST(Date_Time, Instants_Are_In_Local_Time) {
    const char* zone = std::getenv("TZ");
    const auto before = zone ? std::optional<std::string>(zone) : std::nullopt;
    setenv("TZ", "EAST-2", 1);
    tzset();

    constexpr int32_t Last_Second_Of_1999 = 946'684'799;
    Pelm_Date date;
    Pelm_Time time;
    EXPECT_TRUE(Pelm_Date_Set_Time(date, Last_Second_Of_1999));
    EXPECT_TRUE(Pelm_Time_Set_Time32(time, Last_Second_Of_1999));
    EXPECT_FALSE(Pelm_Date_Set_Time(date, INT64_MAX));
    EXPECT_FALSE(Pelm_Time_Set_Time32(time, -1));
    EXPECT_EQ(Pelm_Date_Time_To_Str(date, time), "01 Jan 2000  01:59:59");
    EXPECT_EQ(Local_Time_Text(Last_Second_Of_1999), "01 Jan 2000  01:59:59");

    before ? setenv("TZ", before->c_str(), 1) : unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace pelm::test
