#include "dicom/attribute_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dicom/dictionary.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

DICOM_Attribute Record(VR vr, std::string value) {
    DICOM_Attribute attribute{.vr_read = vr};
    attribute.set_value(std::move(value));
    return attribute;
}

std::string Repeated(std::string_view text, int count) {
    std::string all;
    while (count-- > 0) all += text;
    return all;
}

TEST(Attribute_Listing, Value_Texts_Keep_The_Form_That_Rules_Compare) {
    const std::pair<DICOM_Attribute, std::optional<std::string>> cases[] = {
        {Record(VR::CS, "A\\B "), "A\\B "},
        {Record(VR::TM, std::string(300, '1')), std::string(250, '1') + "..."},
        {Record(VR::UI, "1.2.840.10008.1.2.1\0"s), "= UID Exlicit VR, Little Endian"},
        {Record(VR::UI, "1.2.3\0"s), "1.2.3"},
        {Record(VR::AT, "\x18\0\x63\x10"s), "(0018,1063)"},
        {Record(VR::FL, Repeated("\0\0\x80\x3F"s, 20)), Repeated("1.000 / ", 15) + "1.000 ..."},
        {Record(VR::UL, "\xFF\xFF\xFF\xFF"), "-1"},
        {Record(VR::US, "\xFF\xFF\2\0"s), "65535 / 2"},
        {Record(VR::OW, "\1\2\3"), "0201 ..."},
        {Record(VR::OB, "\1\2\xFF"), "01 02 ff"},
        {Record(VR::OF, std::string(20, '\1')), Repeated("01 ", 16) + "..."},
        {Record(VR::UN, "ABC"), "(VR=UN Unknown) ABC"},
        {Record(VR::UN, "\0\1"s), "(VR=UN Unknown) 00 01"},
        {Record(VR::UN, "ABC\0EF"s), "(VR=UN Unknown) "},
        {{.mode = NEMA_Transfer_Mode::Big_Endian, .vr = VR::SS, .length = 2, .data = "\xFF\xFE"}, "-2"},
        {{.vr = VR::OB, .value_offset = 5000, .length = 1200}, "(data from file at offset=5000)"},
        {Record(VR::SQ, ""), "(sequence)"},
        {Record(VR::LO, ""), std::nullopt},
    };
    for (const auto& [attribute, expected] : cases) EXPECT_EQ(DICOM_Attribute_Value_String(attribute), expected);
}

TEST(Attribute_Listing, Gives_A_Text_For_Each_Value) {
    const auto texts = [](VR vr, std::string value) {
        return DICOM_Attribute_Value_Strings(Main_Window, Record(vr, std::move(value)));
    };
    EXPECT_THAT(texts(VR::CS, "A\\BC"), ElementsAre("A", "BC"));
    EXPECT_THAT(texts(VR::DS, "1.5\\-2"), ElementsAre("1.500", "-2.000"));
    EXPECT_THAT(texts(VR::US, "\1\0\2\0"s), ElementsAre("1", "2"));
    EXPECT_THAT(texts(VR::PN, "DOE^JO\\ROE"), ElementsAre("DOE^JO", "ROE"));
    EXPECT_THAT(texts(VR::DA, "20180210"), ElementsAre("20180210"));
    EXPECT_THAT(texts(VR::DT, "20180210101530"), ElementsAre(::testing::StartsWith("20180210101530")));
    EXPECT_THAT(texts(VR::LT, std::string(1026, 'a')), ElementsAre());
}

TEST(Attribute_Listing, Lists_A_Tree_In_Columns_After_One_Legend) {
    DICOM_Attribute rows = Record(VR::US, "\0\2"s);
    rows.flags = Attribute_Flag::From_Data_Set;
    rows.group = 0x0028;
    rows.element = 0x0010;
    rows.entry = NEMA_db_Get(0x0028, 0x0010);
    const DICOM_Attribute sequence{
        .flags = Attribute_Flag::From_Module | Attribute_Flag::Forced | Attribute_Flag::Default,
        .group = 0x0088,
        .element = 0x0200,
        .vr = VR::SQ,
        .type = Attribute_Type::Type_1C,
        .length = Undefined_Length,
        .description = MARK_BOLD MARK_BLUE "Icon",
        .items = {{}, {rows}},
    };

    Message_Log log;
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Stool(Main_Window, cursor, {sequence}, Level::Report);
    const std::string blanks(36, ' ');
    EXPECT_EQ(log.Count("Stool syntax:"), 5);
    EXPECT_THAT(log.Text(), HasSubstr("\n (0088,0200) (Forced)  = Icon" + blanks + " (SQ,1C,-1  ) ---- Sequence in"));
    EXPECT_THAT(log.Text(), HasSubstr("Item[2] in ---------------\n     (0028,0010) (DICOM)     Rows" + blanks +
                                      " (US,--,2   ) 512\n"));
    EXPECT_EQ(cursor.Sequence_Depth, 0);
}

}  // namespace
}  // namespace pelm::test
