#include "dicom/library.h"

#include <gmock/gmock.h>

#include "dicom/module_tables.h"
#include "dicom/write.h"
#include "support/message_log.h"
#include "trees.h"

namespace pelm::test {
namespace {

TEST(Dicom_Library, Answers_Only_To_Its_Own_Version) {
    EXPECT_EQ(DICOM_Version(), "Pelmarinth_DICOM (Static) 21.7 (rev-b)");
    EXPECT_EQ(DICOM_Version("21.7"), DICOM_Version());
    EXPECT_FALSE(DICOM_Version("21.6"));
}

TEST(Dicom_Library, A_Failed_Resize_Keeps_The_Buffer) {
    Message_Log log;
    std::vector<uint8_t> buffer{1, 2};
    EXPECT_TRUE(DICOM_Buffer_Resize(buffer, 3));
    EXPECT_FALSE(DICOM_Buffer_Resize(buffer, -1));
    EXPECT_THAT(buffer, testing::ElementsAre(1, 2, 0));
    EXPECT_EQ(log.Count("var=*buffer"), 1);
}

TEST(Dicom_Library, Required_Attributes_Are_Added_Unless_A_Handler_Fills_Them) {
    const DICOM_Write_Fn fills = [](auto, auto&, auto&, auto&, void*) { return true; };
    const DICOM_Write_Fn declines = [](auto, auto&, auto&, auto&, void*) { return false; };
    Attribute_List list;
    const auto write = [&list](DICOM_Tag tag, Attribute_Type type) {
        auto model = Record(tag, VR::LO);
        model.type = type;
        DICOM_Sequence_Cursor cursor;
        return DICOM_Attribute_Write_Tag(nullptr, cursor, list, model, nullptr);
    };
    DICOM_Write_Add_Group(0x0008, fills);
    DICOM_Write_Add_Group(0x0010, fills);
    DICOM_Write_Add_Private(0x0010, declines);  // has the last word
    EXPECT_FALSE(write(0x00080070, Attribute_Type::Type_2));
    EXPECT_TRUE(write(0x00100020, Attribute_Type::Type_2C));
    EXPECT_TRUE(write(0x00181030, Attribute_Type::Type_3));
    EXPECT_FALSE(write(0x00181020, Attribute_Type::None));
    EXPECT_EQ(Outline(list), "00100020");

    DICOM_Module_Dir = "tables/";
    DICOM_Cleanup();
    EXPECT_EQ(DICOM_Module_Dir, "");
    EXPECT_TRUE(write(0x00080070, Attribute_Type::Type_2));
    DICOM_Cleanup();
}

}  // namespace
}  // namespace pelm::test
