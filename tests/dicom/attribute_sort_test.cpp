#include "dicom/attribute_sort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/message_log.h"

namespace pelm::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

template <class Field>
std::vector<Field> Column(const Attribute_List& list, Field DICOM_Attribute::*field) {
    std::vector<Field> column;
    for (const DICOM_Attribute& attribute : list) column.push_back(attribute.*field);
    return column;
}

TEST(Attribute_Sort, Orders_Every_Level_And_Creates_Nothing) {
    Attribute_List tree{
        {.group = 0x20, .element = 0x13}, {.group = 8, .element = 0x16}, {.group = 0x20, .element = 0xD}};
    tree.front().items = {{}, {{.depth = 1, .element = 2}, {.depth = 1, .element = 1}}};

    DICOM_Sequence_Cursor cursor;
    EXPECT_TRUE(DICOM_Attribute_Sort(Main_Window, cursor, tree));
    ASSERT_THAT(Column(tree, &DICOM_Attribute::element), ElementsAre(0x16, 0xD, 0x13));
    EXPECT_THAT(Column(tree.back().items[1], &DICOM_Attribute::element), ElementsAre(1, 2));

    DICOM_Attribute_Sequence_Start(Main_Window, cursor, 0x40, 0x275, {}, Level::None);
    DICOM_Attribute_Item_Start(Main_Window, cursor, Level::None);
    EXPECT_FALSE(DICOM_Attribute_Sort(Main_Window, cursor, tree));
    EXPECT_EQ(tree.size(), 3U);
}

TEST(Attribute_Sort, Reconciles_Records_Of_One_Tag_And_Puts_The_Strongest_First) {
    using enum Attribute_Type;
    Attribute_List list{
        {.flags = Attribute_Flag::Default, .type = Type_2, .line_offset = 5, .description = "default"},
        {.flags = Attribute_Flag::Delete_Prefix, .type = Type_3, .line_offset = 4},
        {.vr = VR::PN, .type = Type_3, .line_offset = 3, .description = "described"},
        {.type = Type_1, .line_offset = 2, .length = 2, .data = "ab"},
        {.flags = Attribute_Flag::Forced, .type = Type_2C, .line_offset = 1},
    };
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Sort(Main_Window, cursor, list);
    EXPECT_THAT(Column(list, &DICOM_Attribute::line_offset), ElementsAre(1, 2, 3, 4, 5));
    EXPECT_THAT(Column(list, &DICOM_Attribute::type), Each(Type_1));
    EXPECT_THAT(Column(list, &DICOM_Attribute::vr), Each(VR::PN));
    for (const auto& attribute : list) EXPECT_TRUE(attribute.has(Attribute_Flag::Delete_Prefix));
}

TEST(Attribute_Sort, A_Tag_Forced_Twice_Keeps_Its_Order) {
    DICOM_Attribute first{.flags = Attribute_Flag::Forced};
    DICOM_Attribute second{.flags = Attribute_Flag::Forced | Attribute_Flag::Deleted, .length = 2, .data = "ab"};
    Message_Log log;
    EXPECT_FALSE(DICOM_Attribute_Sort_Compare(Main_Window, first, second));
    EXPECT_EQ(first.flags, Attribute_Flag::Forced);
    EXPECT_EQ(log.Count("Tag is defined as OVERRIDE twice!"), 1);
}

}  // namespace
}  // namespace pelm::test
