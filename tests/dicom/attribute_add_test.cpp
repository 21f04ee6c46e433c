#include "dicom/attribute_add.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/message_log.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

Pelm_Time Time(uint8_t hour, uint8_t minute, float second) { return {Date_State::Numeric, hour, minute, second}; }

TEST(Attribute_Add, Encodes_Each_Kind_Of_Value) {
    const Pelm_Date date{Date_State::Numeric, 2018, 10, 2};
    const struct {
        VR vr;
        DICOM_Values values;
        std::string expected;
        std::string message;
    } cases[] = {
        {VR::IS, DICOM_Integers{2000, 1000}, "2000\\1000 "},
        {VR::DS, DICOM_Reals{1.5, -0.0, 0.9999999, 1.0 / 3}, "1.5\\0\\1\\0.3333333 "},
        {VR::CS, DICOM_Texts{"", "AB"}, "\\AB "},
        {VR::UI, DICOM_Texts{"1.2.3", ".4"}, "1.2.3.4\0"s},
        {VR::LT, DICOM_Texts{"one", "two"}, "one ", "only 1 value accepted (nb_arg=2 != 1)"},
        {VR::PN, DICOM_Names{{2, "DOE", "JOE"}}, "DOE^JOE "},
        {VR::DA, DICOM_Dates{date, date}, "20181002\\20181002 "},
        {VR::TM, DICOM_Times{Time(12, 30, 0.0004F), Time(1, 2, 59.9995F)}, "123000\\010260 "},
        {VR::DT, DICOM_Date_Times{{date, Time(8, 15, 5.25F)}}, "20181002081505.250"},
        {VR::DA, DICOM_Dates{date, {}}, ""},
        {VR::DT, DICOM_Date_Times{{date, {}}}, ""},
        {VR::AT, DICOM_Integers{0x0018, 0x1063, 1}, "\x18\0\x63\x10"s, "only multiple of 2 accepted"},
        {VR::FL, DICOM_Reals{1}, "\0\0\x80\x3F"s},
        {VR::FD, DICOM_Reals{2}, "\0\0\0\0\0\0\0\x40"s},
        {VR::SS, DICOM_Integers{-2}, "\xFE\xFF"},
        {VR::UL, DICOM_Integers{0xF0000001}, "\1\0\0\xF0"s},
        {VR::OB, DICOM_Integers{0x141}, "A\0"s},
        {VR::LO, {}, ""},
        {VR::OD, DICOM_Reals{1}, "", "tag (0011,1001) VR=OD not implemented"},
        {VR::US, DICOM_Texts{"1"}, "", "VR=US not implemented"},
        {VR::IS, DICOM_Integers{3000000000}, "", "problem creating tag (0011,1001)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(VR_Text(c.vr).data());
        Message_Log log;
        DICOM_Sequence_Cursor cursor;
        Attribute_List list;
        DICOM_Attribute_Add(Main_Window, cursor, list, 0x0011, 0x1001, c.vr, c.values);
        ASSERT_EQ(list.size(), 1U);
        EXPECT_EQ(list.front().data, c.expected);
        EXPECT_EQ(list.front().vr_read, c.vr);
        EXPECT_THAT(log.Text(), HasSubstr(c.message));
        EXPECT_EQ(log.Entries().empty(), c.message.empty());
    }
}

TEST(Attribute_Add, Fills_An_Empty_Record_But_Never_Replaces_A_Value) {
    const DICOM_Attribute empty{.flags = Attribute_Flag::From_Data_Set, .group = 0x0010, .element = 0x0020};
    DICOM_Attribute full{.flags = Attribute_Flag::From_Data_Set, .group = 0x0010, .element = 0x0021};
    full.set_value("file");
    Attribute_List list{empty, full};

    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Add(Main_Window, cursor, list, 0x0010, 0x0020, VR::LO, DICOM_Texts{"mine"});
    DICOM_Attribute_Add(Main_Window, cursor, list, 0x0010, 0x0021, VR::LO, DICOM_Texts{"mine"});
    EXPECT_EQ(list.front().data, "mine");
    EXPECT_EQ(list.front().flags, Attribute_Flag::From_Program);
    EXPECT_EQ(list.back().data, "file");
    EXPECT_EQ(list.back().flags, Attribute_Flag::From_Data_Set);

    DICOM_Attribute_Add(Main_Window, cursor, list, 0x0008, 0x1140, VR::SQ, DICOM_Integers{0x0100});
    EXPECT_EQ(list.front().flags, Attribute_Flag::From_Program | Attribute_Flag::Deleted);
}

}  // namespace
}  // namespace pelm::test
