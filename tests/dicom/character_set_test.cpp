#include "dicom/character_set.h"

#include <gmock/gmock.h>

#include "dicom/value_cleanup.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;

// The bytes are those of the sets' own code tables; the names are the examples that DICOM's tables give.
TEST(Character_Set, Converts_Each_Declared_Set_To_UTF8) {
    const struct {
        const char* declared;
        std::string written;
        const char* utf8;
        bool person_name = true;
    } cases[] = {
        {"ISO_IR 100", "M\xFCller^J\xE9r\xF4me", "Müller^Jérôme"},
        {"ISO_IR 100", "\xC3\xA9", "Ã©"},  // Latin-1 whose bytes happen to form UTF-8
        {"ISO_IR 101", "Dvo\xF8\xE1k", "Dvořák"},
        {"ISO_IR 144", "\xBB\xEE\xDA^\xB0", "Люк^А"},
        {"ISO_IR 126", "\xC4\xE9\xEF\xED", "Διον"},
        {"ISO_IR 138", "\xF9\xF8\xE5\xEF", "שרון"},
        {"ISO_IR 203", "\xA4", "€"},
        {"ISO_IR 13", "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3", "ﾔﾏﾀﾞ^ﾀﾛｳ"},
        // Shift_JIS under the same term: a second byte of 0x5C, '^' or '@' belongs to its character.
        {"ISO_IR 13", "Test-\x84\x44\x83\xA6\xC8", "Test-ДΘﾈ"},
        {"ISO_IR 13", "\x83\x5C\\\x95\x5C\\~", "ソ\\表\\~", false},
        {"ISO_IR 13", "\x8E\x52\x93\x63^\x83\x5E\x83\x8D\x83\x45=\x81\x40", "山田^タロウ=　"},
        {"ISO 2022 IR 13\\ISO 2022 IR 87", "\x83\x5C^\xC0\xDB\xB3=\x1B$B;3ED\x1B(J", "ソ^ﾀﾛｳ=山田"},
        {"ISO_IR 13", "A\x83", "A\xEF\xBF\xBD"},
        {"ISO_IR 13", "\x83\x1F", "\xEF\xBF\xBD\x1F"},
        {"ISO_IR 192", "\xE5\xB1\xB1\xFF", "山\xFF"},  // UTF-8 stays as written, a stray byte too
        {"GB18030", "Wang^XiaoDong=\xCD\xF5^\xD0\xA1\xB6\xAB=", "Wang^XiaoDong=王^小东="},
        {"GB18030", "\x95\x5C^\x95\x32\x82\x36", "昞^𠀀"},  // a second byte of 0x5C, and four bytes
        {"GBK", "\xD6\xD0\\\x81\x40", "中\\丂", false},
        {"\\ISO 2022 IR 87", "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B=\x1B$B$d$^$@\x1B(B^\x1B$B$?$m$&\x1B(B",
         "Yamada^Tarou=山田^太郎=やまだ^たろう"},
        {"ISO 2022 IR 13\\ISO 2022 IR 87", "\xD4\xCF\xC0\xDE^\xC0\xDB\xB3=\x1B$B;3ED\x1B(J^\x1B$BB@O:\x1B(J",
         "ﾔﾏﾀﾞ^ﾀﾛｳ=山田^太郎"},
        {"\\ISO 2022 IR 149",
         "Hong^Gildong=\x1B$)C\xFB\xF3^\x1B$)C\xD1\xCE\xD4\xD7=\x1B$)C\xC8\xAB^\x1B$)C\xB1\xE6\xB5\xBF",
         "Hong^Gildong=洪^吉洞=홍^길동"},
        {"\\ISO 2022 IR 58", "\x1B$)A\xCD\xF5", "王"},
        {"\\ISO 2022 IR 159", "\x1B$(Dl?\x1B(B", "鷗"},
        {"ISO 2022 IR 100\\ISO 2022 IR 144", "\xE9 \x1B-L\xBB\xEE\x1B-A \xE9", "é Лю é", false},
        // A delimiter brings back the first sets, which a writer need not designate again.
        {"ISO 2022 IR 100\\ISO 2022 IR 144", "\x1B-L\xBB\\\xE9", "Л\\é", false},
        {"ISO 2022 IR 100\\ISO 2022 IR 144", "\x1B-L\xBB^\xE9", "Л^é"},
        {"ISO 2022 IR 100\\ISO 2022 IR 144", "\x1B-L\xBB^\xE9", "Л^щ", false},
        // A character cut short, or bytes out of its set's range, give one replacement each.
        {"\\ISO 2022 IR 87", "\x1B$B;", "\xEF\xBF\xBD"},
        {"\\ISO 2022 IR 149", "\x1B$)C\xC8 ", "\xEF\xBF\xBD "},
        {"GB18030", "A\x81", "A\xEF\xBF\xBD"},
        // Spellings that writers use for the same terms.
        {"iso_ir 144", "\xBB", "Л"},
        {"ISO-IR 144", "\xBB", "Л"},
        {" ISO_IR144 ", "\xBB", "Л"},
        // Escape sequences mean nothing in a set without code extensions.
        {"ISO_IR 100", "\x1B-L\xBB", "\x1B-L»"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declared + (" " + c.written));
        const Message_Log log;
        const DICOM_Character_Set set = DICOM_Character_Set::From_Value(nullptr, c.declared);
        EXPECT_EQ(set.To_UTF8(c.written, c.person_name), c.utf8);
        EXPECT_EQ(log.Text(), "");
    }
}

TEST(Character_Set, Leaves_The_Default_Repertoire_And_UTF8_As_Written) {
    for (const char* declared : {"", " ", "ISO_IR 6", "ISO 2022 IR 6", "ISO_IR 192"}) {
        const DICOM_Character_Set set = DICOM_Character_Set::From_Value(nullptr, declared);
        EXPECT_EQ(set.To_UTF8("M\xFC\x1B", true), "M\xFC\x1B") << declared;
    }
    EXPECT_EQ(DICOM_Character_Set().To_UTF8("M\xFCller", true), "M\xFCller");
}

TEST(Character_Set, An_Unknown_Set_Is_Read_As_Latin_1_With_A_Warning) {
    const Message_Log log;
    const DICOM_Character_Set set = DICOM_Character_Set::From_Value(nullptr, "ISO_IR 999");
    EXPECT_EQ(set.To_UTF8("M\xFCller", true), "Müller");
    EXPECT_THAT(log.Text(),
                HasSubstr("Unknown Specific Character Set (0008,0005) \"ISO_IR 999\": texts read as Latin-1"));
}

TEST(Character_Set, Cleanup_Converts_The_Texts_Of_Each_List_By_Its_Own_Declaration) {
    const auto text = [](uint32_t tag, VR vr, std::string value) {
        DICOM_Attribute attribute{
            .group = static_cast<uint16_t>(tag >> 16), .element = static_cast<uint16_t>(tag), .vr_read = vr};
        attribute.set_value(std::move(value));
        return attribute;
    };
    DICOM_Attribute sequence = text(0x00400275, VR::SQ, "");
    sequence.items = {{text(0x00080005, VR::CS, "ISO_IR 101"), text(0x00321060, VR::LO, "Dvo\xF8\xE1k")},
                      {text(0x00321060, VR::LO, "\xBB\xEE\xDA")}};
    Attribute_List list{text(0x00080005, VR::CS, "ISO_IR 144"),        text(0x00081030, VR::LO, "\xBB\xEE\xDA"),
                        text(0x00100010, VR::PN, "\xBB\xEE\xDA^\xB0"), text(0x00200020, VR::CS, "A\\F"),
                        text(0x00100020, VR::LO, "\xBB\\\xEE"),        std::move(sequence)};
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Cleanup(nullptr, cursor, list);
    const auto value = [](const Attribute_List& in, uint32_t tag) { return DICOM_Attribute_Find(in, tag)->data; };
    EXPECT_EQ(value(list, 0x00081030), "Люк");
    EXPECT_EQ(value(list, 0x00100010), "Люк^А ");
    EXPECT_EQ(value(list, 0x00100020), "Л\\ю ");
    const auto& items = DICOM_Attribute_Find(list, 0x00400275)->items;
    EXPECT_EQ(value(items.at(0), 0x00321060), "Dvořák");
    EXPECT_EQ(value(items.at(1), 0x00321060), "Люк");
}

}  // namespace
}  // namespace pelm::test
