#include "dicom/value_cleanup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "dicom/dictionary.h"
#include "foundation/parallel.h"
#include "foundation/strings.h"
#include "support/message_log.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

constexpr Attribute_Flag Sound = Attribute_Flag::None;
constexpr Attribute_Flag Syntax = Attribute_Flag::Syntax_Error;
constexpr Attribute_Flag Invalid = Attribute_Flag::Invalid;

DICOM_Attribute Record(VR vr, std::string value, uint16_t group = 0x0008, uint16_t element = 0x7777) {
    DICOM_Attribute attribute{.group = group, .element = element, .vr_read = vr, .entry = NEMA_db_Get(group, element)};
    attribute.set_value(std::move(value));
    return attribute;
}

TEST(Value_Cleanup, Repairs_Or_Drops_Values_By_VR) {
    const struct {
        VR vr;
        std::string before, after;
        Attribute_Flag flags;
        std::string message;
    } cases[] = {
        {VR::CS, "  AXIAL \\ SAGITTAL  ", "AXIAL\\SAGITTAL", Sound, ""},
        {VR::CS, "Axial", "AXIAL ", Syntax, "(0008,7777) VR=CS 4 lower-case char in \"Axial\" changed to upper case"},
        {VR::CS, " mr ", "MR", Syntax, "2 lower-case char in \"mr\" changed"},
        {VR::CS, "head-first\\ok", "HEADFIRST\\OK", Syntax, "1 char in \"HEAD-FIRST\\OK\" not from set"},
        {VR::CS, "\xE9t\xE9", "T ", Syntax, "1 lower-case char in"},
        {VR::CS, "ABC\\", "ABC ", Syntax, "Removed last char (=\\) from string!"},
        {VR::SH, "0123456789ABCD  WXYZ\\b", "0123456789ABCD\\b", Syntax,
         "String too long! (20/vs/16 max) Truncated to \"0123456789ABCD  \"(WXYZ)"},
        {VR::LO, "ABC\0"s, "ABC ", Sound, "\"ABC\" (NULL instead of SPACE)"},
        {VR::LO, "    ", "", Sound, ""},
        {VR::PN, "Doe^J\0junk"s, "Doe^J ", Sound, ""},
        {VR::UI, "1.2.3 ", "1.2.3\0"s, Sound, "(SPACE instead of NULL)"},
        {VR::AE, "STATION\0"s, "STATION_", Sound, "1 Invalid character in data"},
        {VR::LT, " a\\b\\   ", " a\\b\\ ", Sound, ""},
        {VR::ST, std::string(1024, 'a') + "bc", std::string(1024, 'a'), Syntax, "(1026/vs/1024 max)"},
        {VR::AS, "5Y", "005Y", Sound, ""},
        {VR::AS, "Y", "Y", Sound, "Expecting 4 bytes but got 1 bytes"},

        {VR::DS, "-0\\ 0.9999999", "-0\\0.9999999", Sound, ""},
        {VR::DS, "1\\6.123233995736766e-17\\2", "1\\6.1232339957e-17\\2", Syntax, "String too long!"},
        {VR::DS, "12345678901234567890", "1.2345678901e+19", Syntax, "String too long!"},
        // A single comma between digits of a number without a point is a decimal comma; any other is no digit.
        {VR::DS, "0,7\\0,7", "0.7\\0.7 ", Syntax, "Decimal comma in \"0,7\\0,7\" read as a decimal point"},
        {VR::DS, " -125,5\\-125,5\\40,0 ", "-125.5\\-125.5\\40.0", Syntax, "read as a decimal point"},
        {VR::DS, "2,5E-3\\1.5\\ 7 ", "2.5E-3\\1.5\\7", Syntax, "read as a decimal point"},
        {VR::DS, "1,234,5", "12345 ", Syntax, "2 char in \"1,234,5\" not from set"},
        {VR::DS, "0.5,0.7", "0.50.7", Syntax, "1 char in"},
        {VR::DS, ",5\\5,\\a,5", "5\\5\\5 ", Syntax, "4 char in"},
        {VR::IS, "1.7\\-2.9\\3", "1\\-2\\3", Sound, "Converted from \"1.7\\-2.9\\3\" to \"1\\-2\\3\""},
        {VR::IS, "-2147483648\\+1234567890\\000000000012", "-2147483648\\+1234567890\\000000000012", Sound, ""},
        {VR::IS, "00000000000012", "12", Syntax, "String too long!"},
        {VR::IS, "1\\2999999999", "", Invalid, "Value out of range (2999999999 \\vs\\"},
        {VR::IS, "1.5e300", "", Invalid, "Value out of range"},

        {VR::DA, "991231", "19991231", Sound, "Old syntax! 991231 changed to 19991231"},
        {VR::DA, "050630", "20050630", Sound, "Old syntax!"},
        {VR::DA, "1998.12.31", "19981231", Sound, "Old syntax!"},
        {VR::DA, "19100.01.0", "", Sound, "Y2K bug! 19100.01.0 = 2000010?"},
        {VR::DA, "1998", "", Sound, "Expecting 6, 8 or 10 bytes but got 4 bytes"},
        {VR::DA, "20010203\\20040506 ", "20010203\\20040506 ", Sound, ""},
        {VR::DA, "991231\\2004.05.06 ", "19991231\\20040506 ", Sound, "Old syntax!"},
        {VR::TM, "12:30:45.5", "123045.5", Syntax, "Old syntax! 12:30:45.5 changed to 123045.5"},
        {VR::TM, "12:3", "123 ", Syntax, "Old syntax!"},
        {VR::TM, "1:15:30", "", Invalid, "Invalid time \"1:15:30\" ignored"},
        {VR::TM, "235960", "235960", Sound, ""},

        {VR::FL, "123456", "", Invalid, "Expecting \"Floation Point\" but got 6 bytes"},
        {VR::OD, " 1 ", " 1 ", Sound, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        Message_Log log;
        DICOM_Attribute attribute = Record(c.vr, c.before);
        DICOM_Attribute_Cleanup_Tag(Main_Window, attribute);
        EXPECT_EQ(attribute.data, c.after);
        EXPECT_EQ(attribute.length, std::ssize(c.after));
        EXPECT_EQ(attribute.flags, c.flags);
        EXPECT_THAT(log.Text(), HasSubstr(c.message));
        EXPECT_EQ(log.Entries().empty(), c.message.empty());
    }
}

TEST(Value_Cleanup, A_Wrong_Number_Of_Values_Marks_The_Record_And_Keeps_The_Value) {
    const std::pair<DICOM_Attribute, std::string> cases[] = {
        {Record(VR::US, "aabbcc", 0x0028, 0x0010), "Expecting VN=1 but got 3 values"},
        {Record(VR::CS, "ONLY", 0x0008, 0x0008), "Not enough values in data! Expecting VN=2-n but got 1 values"},
        {Record(VR::IS, "1\\2\\33", 0x0018, 0x1149), "To many values in data! Expecting VN=1-2 but got 3 values"},
        {Record(VR::DA, "20010203\\20040506 ", 0x0008, 0x0020), "Expecting VN=1 but got 2 values"},
        {Record(VR::UN, "1\\0\\0\\0\\1\\0 ", 0x0020, 0x0037), ""},
        {Record(VR::OW, "aabbcc", 0x0028, 0x1101), ""},  // a LUT descriptor of (US 3) or (SS 3), as some write it
        {Record(VR::OB, "abcdefgh", 0x0018, 0x1310), ""},
        {Record(VR::UL, "aaaabbbb", 0x0008, 0x0001), ""},  // retired
        {Record(VR::CS, "ABC\\", 0x0009, 0x1001), ""},     // private
    };
    for (auto [attribute, message] : cases) {
        const std::string before = attribute.data;
        SCOPED_TRACE(before);
        Message_Log log;
        EXPECT_EQ(DICOM_Attribute_Cleanup_Tag(Main_Window, attribute), message.empty());
        EXPECT_EQ(attribute.flags, message.empty() ? Sound : Invalid);
        EXPECT_EQ(attribute.data, before);
        EXPECT_THAT(log.Text(), HasSubstr(message));
    }
}

TEST(Value_Cleanup, Swabs_By_The_Width_Of_The_VR) {
    const struct {
        VR vr;
        const char *before, *after;
        bool fits = true;
    } cases[] = {
        {VR::US, "12345", "21435"},
        {VR::AT, "1234", "2143"},
        {VR::UH, "12", "21"},
        {VR::OL, "12345678", "43218765"},
        {VR::SV, "12345678", "87654321"},
        {VR::FD, "12345678", "87654321"},
        {VR::OB, "1234", "1234"},
        {VR::FL, "123456", "123456", false},
    };
    for (const auto& c : cases) {
        DICOM_Attribute attribute = Record(c.vr, c.before);
        attribute.mode = NEMA_Transfer_Mode::Big_Endian | NEMA_Transfer_Mode::Explicit_VR;
        EXPECT_EQ(DICOM_Attribute_Cleanup_Swab(Main_Window, attribute), c.fits);
        EXPECT_EQ(attribute.data, c.after);
        EXPECT_EQ(attribute.mode, NEMA_Transfer_Mode::Explicit_VR);
    }
}

TEST(Value_Cleanup, Reaches_Items_After_An_Empty_One_And_Leaves_Deferred_Values) {
    DICOM_Attribute deferred = Record(VR::OW, "");
    deferred.length = 2000;
    deferred.mode = NEMA_Transfer_Mode::Big_Endian;
    Attribute_List tree{Record(VR::SQ, ""), deferred};
    tree.front().items = {{}, {Record(VR::LO, "  a")}};

    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Cleanup(Main_Window, cursor, tree);
    EXPECT_EQ(tree.front().items[1].front().data, "a ");
    EXPECT_EQ(tree.back().length, 2000);
    EXPECT_EQ(tree.back().mode, NEMA_Transfer_Mode::Big_Endian);
}

/// The items of a long sequence, as a file's frames have them, are cleaned on the pool: each comes out as on one
/// thread, under its own character set if it names one, with its messages and banners in the order of the items.
TEST(Value_Cleanup, Items_Of_A_Long_Sequence_Come_Out_As_On_One_Thread) {
    constexpr size_t Count = 300;
    const auto tree = [] {
        DICOM_Attribute frames = Record(VR::SQ, "", 0x5200, 0x9230);
        for (size_t index = 0; index < Count; ++index) {
            Attribute_List item{Record(VR::CS, "ct" + std::to_string(index))};
            if (index % 7 == 0) {
                DICOM_Attribute inner = Record(VR::SQ, "", 0x0020, 0x9111);
                inner.items = {{Record(VR::LO, "  v" + std::to_string(index), 0x0020, 0x9157)}};
                item.push_back(std::move(inner));
            }
            if (index == 5) {
                item.push_front(Record(VR::CS, "ISO_IR 100", 0x0008, 0x0005));
                item.push_back(Record(VR::LO, "\xE9", 0x0008, 0x0070));
            }
            frames.items.push_back(std::move(item));
        }
        return Attribute_List{std::move(frames), Record(VR::LO, " after ", 0x5400, 0x0100)};
    };
    const Scoped traces(Trace_Level, int8_t{5});

    std::vector<std::string> serial_log;
    for (const size_t threads : {1, 3, 16}) {
        SCOPED_TRACE(threads);
        Attribute_List list = tree();
        DICOM_Sequence_Cursor cursor;
        Message_Log log;
        Set_Pool_Threads(threads);
        DICOM_Attribute_Cleanup(Main_Window, cursor, list);
        Set_Pool_Threads(0);

        const auto even = [](std::string text) { return text.size() % 2 != 0 ? text + ' ' : text; };
        const auto& items = list.front().items;
        for (size_t index = 0; index < Count; ++index) {
            const std::string number = std::to_string(index);
            ASSERT_EQ(items[index].front().data, index == 5 ? "ISO_IR 100" : even("CT" + number));
            if (index % 7 == 0) {
                EXPECT_EQ(items[index].back().items[0].front().data, even("v" + number));
            }
        }
        EXPECT_EQ(items[5].back().data, "\xC3\xA9");
        EXPECT_EQ(list.back().data, "after ");
        EXPECT_EQ(cursor.Sequence_Depth, 0);
        EXPECT_EQ(cursor.Item_Number[1], 0);

        // Each item's warning stands between its own banners.
        const std::string text = log.Text();
        size_t at = 0;
        for (size_t index = 0; index < Count; ++index) {
            const std::string number = std::to_string(index + 1);
            const size_t opened = text.find("Item[" + number + "] in", at);
            const size_t warned = text.find("char in \"ct" + std::to_string(index) + "\"", opened);
            const size_t closed = text.find("Item[" + number + "] out", opened);
            ASSERT_NE(opened, text.npos) << index;
            ASSERT_LT(warned, closed) << index;
            at = closed;
        }
        std::vector<std::string> lines;
        for (const auto& entry : log.Entries()) lines.push_back(entry.text);
        if (threads == 1) serial_log = lines;
        EXPECT_EQ(lines, serial_log);
    }
}

TEST(Value_Cleanup, Any_Bytes_End_As_A_Text_Of_Even_Length) {
    using enum VR;
    const std::string alphabet = "0199999.:-+e \\\t\0A%\xF1"s;
    std::mt19937 random(1);
    Message_Log log;
    for (const VR vr : {AE, CS, DA, DS, DT, IS, LO, LT, PN, SH, TM, UI}) {
        for (int round = 0; round < 300; ++round) {
            std::string value(random() % 40, ' ');
            for (char& c : value) c = alphabet[random() % alphabet.size()];
            DICOM_Attribute attribute = Record(vr, value);
            DICOM_Attribute_Cleanup_Tag(Main_Window, attribute);
            ASSERT_EQ(attribute.length, std::ssize(attribute.data)) << value;
            ASSERT_EQ(attribute.length % 2, 0) << value;
        }
    }
}

// The limits count characters: a cut after so many of them, wherever their bytes fall, and never inside one.
TEST(Value_Cleanup, Texts_Are_Cut_After_Their_Limit_Of_Characters) {
    const std::pair<VR, size_t> limits[] = {{VR::SH, 16}, {VR::LO, 64}, {VR::ST, 1024}, {VR::LT, 10240}};
    for (const auto& [vr, limit] : limits) {
        for (const std::string character : {"é", "€", "𝄞"}) {
            for (size_t plain = limit - 2 * character.size(); plain <= limit; ++plain) {
                std::string value(plain, 'a'), expected(plain, 'a');
                for (size_t i = plain; i < limit + 3; ++i) value += character;
                for (size_t i = plain; i < limit; ++i) expected += character;
                SCOPED_TRACE(VR_Text(vr).data() + (" " + character) + std::to_string(plain));

                const Message_Log log;
                DICOM_Attribute attribute = Record(vr, value);
                DICOM_Attribute_Cleanup_Tag(Main_Window, attribute);
                EXPECT_EQ(String_Trim(attribute.data), expected);
                const std::string count = "(" + std::to_string(limit + 3) + "/vs/" + std::to_string(limit) + " max)";
                EXPECT_THAT(log.Text(), HasSubstr(count));
                EXPECT_THAT(log.Text(), HasSubstr(vr == VR::SH || vr == VR::LO ? expected : expected.substr(0, 20)));
            }
        }
        DICOM_Attribute fitting = Record(vr, std::string(limit - 1, 'a') + "€");
        DICOM_Attribute_Cleanup_Tag(Main_Window, fitting);
        EXPECT_EQ(fitting.data, std::string(limit - 1, 'a') + "€");
    }
}

TEST(Value_Cleanup, Makes_A_Code_String_Of_Any_Text) {
    EXPECT_EQ(DICOM_Tag_Cleanup_Valid_CS(" head & neck "), "HEAD _ NECK");
    EXPECT_EQ(DICOM_Tag_Cleanup_Valid_CS("abcdefghijklmnopqrs"), "ABCDEFGHIJKLMNOP");
}

}  // namespace
}  // namespace pelm::test
