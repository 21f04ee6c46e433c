#include "dicom/read_value.h"

#include <gmock/gmock.h>

#include "dicom/value_source.h"
#include "support/message_log.h"
#include "support/temp_dir.h"
#include "trees.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

DICOM_Attribute Value(VR vr, std::string value, NEMA_Transfer_Mode mode = {}) {
    auto record = Record(0x00091001, vr, std::move(value));
    record.mode = mode;
    return record;
}

TEST(Read_Value, Texts) {
    const auto type = Value(VR::CS, "DERIVED\\SECONDARY\\\\AXIAL ");
    EXPECT_THAT(NEMA_Read_Value_String(nullptr, type), ElementsAre("DERIVED", "SECONDARY", "", "AXIAL "));
    EXPECT_THAT(NEMA_Read_Value_String(nullptr, type, VR::DS), IsEmpty());
    EXPECT_THAT(NEMA_Read_Value_String(nullptr, Value(VR::UR, "a\\b")), ElementsAre("a\\b"));
    EXPECT_THAT(NEMA_Read_Value_String(nullptr, Value(VR::UC, "a\\")), ElementsAre("a", ""));
    EXPECT_THAT(NEMA_Read_Value_String(nullptr, Value(VR::UI, "1.2\0"s)), ElementsAre("1.2"));

    const auto names = NEMA_Read_Value_Name(nullptr, Value(VR::PN, "DOE^JOHN^^DR^JR\\ROE\\"));
    ASSERT_EQ(names.size(), 3U);
    EXPECT_EQ(names[0].given + names[0].middle + names[0].prefix + names[0].suffix, "JOHNDRJR");
    EXPECT_EQ(names[1].family + names[1].given, "ROE");
    EXPECT_EQ(names[2].defined, 0);
}

TEST(Read_Value, Numbers) {
    constexpr auto Big = NEMA_Transfer_Mode::Big_Endian;
    EXPECT_THAT(NEMA_Read_Value_Int(nullptr, Value(VR::IS, " 12\\-3")), ElementsAre(12, -3));
    EXPECT_THAT(NEMA_Read_Value_Int(nullptr, Value(VR::DS, "-2.7\\1e30")), ElementsAre(-2, INT32_MAX));
    EXPECT_THAT(NEMA_Read_Value_Int(nullptr, Value(VR::US, "\xFF\xFE\x01\x02\x03", Big)), ElementsAre(0xFFFE, 0x0102));
    EXPECT_THAT(NEMA_Read_Value_Int(nullptr, Value(VR::SS, "\xFE\xFF")), ElementsAre(-2));
    EXPECT_THAT(NEMA_Read_Value_Int(nullptr, Value(VR::RT, "\x04\x03\x02\x01")), ElementsAre(0x01020304));
    EXPECT_THAT(NEMA_Read_Value_Int(nullptr, Value(VR::RT, "123456")), IsEmpty());

    EXPECT_THAT(NEMA_Read_Value_Float(nullptr, Value(VR::DS, "0.5\\-2e1 ")), ElementsAre(0.5, -20));
    // As a value that was left on disk holds them, before any clean-up.
    EXPECT_THAT(NEMA_Read_Value_Float(nullptr, Value(VR::DS, "0,7\\-125,5\\1,234,5\\0.5,1")),
                ElementsAre(0.7F, -125.5F, 1, 0.5F));
    EXPECT_THAT(NEMA_Read_Value_Int(nullptr, Value(VR::DS, "-2,7\\40,0")), ElementsAre(-2, 40));
    EXPECT_THAT(NEMA_Read_Value_Float(nullptr, Value(VR::FD, "\x3F\xF8\0\0\0\0\0\0"s, Big)), ElementsAre(1.5));
    EXPECT_THAT(NEMA_Read_Value_Float(nullptr, Value(VR::FL, "123456")), IsEmpty());
    EXPECT_THAT(NEMA_Read_Value_Float(nullptr, Value(VR::US, "12")), IsEmpty());
}

TEST(Read_Value, Dates_And_Times_Get_Their_Template) {
    const std::tuple<VR, const char*, const char*> dates[] = {
        {VR::DA, "180210", "180210 yymmdd"},
        {VR::DA, "2018.02.10", "2018.02.10 yyyy.mm.dd"},
        {VR::DA, "201802101", ""},
        {VR::DA, "20010203\\20040506 ", "20010203 yyyymmdd"},
        {VR::DT, "20180210101530", "20180210 yyyymmdd"},
        {VR::DT, "2018.02.10 10:15", "2018.02.10 yyyy.mm.dd"},
    };
    for (const auto& [vr, text, expected] : dates) {
        const auto date = NEMA_Read_Value_Date(nullptr, Value(vr, text));
        EXPECT_EQ(date ? date->date_str + ' ' + date->date_template : "", expected);
    }
    EXPECT_EQ(NEMA_Read_Value_Time(nullptr, Value(VR::TM, "10:15:30"))->time_template, "hh:mm:ss.ffff");
    EXPECT_EQ(NEMA_Read_Value_Time(nullptr, Value(VR::TM, "101530.123456"))->time_str, "101530.123");
}

TEST(Read_Value, The_Time_Of_A_Date_Time_Is_As_Written) {
    const std::pair<const char*, const char*> cases[] = {
        {"20180210101530.500000+0100", "10 15 30.5"},
        {"201802100015-0500", "0 15 0"},
        {"2018021010", "10 0 0"},
        {"20180210+0100", ""},
        {"2018.02.10 10:15", ""},
        {"20161231235960", "23 59 60"},
        {"20161231235960.25+0000", "23 59 60.25"},
        {"20180210101:30", "refused"},
    };
    for (const auto& [text, expected] : cases) {
        const auto attribute = Value(VR::DT, text);
        auto time = NEMA_Read_Value_Time(nullptr, attribute);
        std::string read;
        if (time && Pelm_Time_Check(*time)) {
            read = "refused";
        } else if (time) {
            read = String_Format("%d %d %g", time->hour, time->minute, time->second);
        }
        EXPECT_EQ(read, expected) << text;
    }
}

TEST(Read_Value, A_Deferred_Value_Comes_From_Its_Own_Source) {
    Message_Log log;
    const Temp_Dir folder;
    auto deferred = Value(VR::OB, "");
    deferred.value_offset = 2;
    deferred.length = 2000;
    EXPECT_FALSE(NEMA_Read_Value_Buffer(nullptr, deferred));  // it was given no source

    deferred.source = std::make_shared<NEMA_Source>(NEMA_Source{.path = folder.Path("first")});
    DICOM_Sequence_Cursor cursor;
    Attribute_List list;
    DICOM_Attribute_Insert(nullptr, cursor, list, deferred);
    Attribute_List copy;
    ASSERT_TRUE(DICOM_Attribute_Copy(nullptr, cursor, copy, list));
    deferred.source = std::make_shared<NEMA_Source>(NEMA_Source{.memory = Bytes(std::vector<uint8_t>(3000, 'm'))});
    EXPECT_EQ(NEMA_Read_Value_Buffer(nullptr, deferred)->chars(), std::string(2000, 'm'));

    folder.Write("first", std::string(2001, 'f'));
    EXPECT_FALSE(NEMA_Read_Value_Buffer(nullptr, copy.front()));
    EXPECT_EQ(log.Count("End of File"), 1);

    folder.Write("first", ".." + std::string(2000, 'f'));
    EXPECT_EQ(NEMA_Read_Value_Buffer(nullptr, copy.front())->chars(), std::string(2000, 'f'));
    EXPECT_TRUE(copy.front().is_deferred());  // a read leaves the record as it was
}

}  // namespace
}  // namespace pelm::test
