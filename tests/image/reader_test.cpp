#include "image/reader.h"

#include <gmock/gmock.h>

#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;

TEST(Reader, Opens_The_Input_Or_The_File_That_Holds_The_Pixels) {
    const Temp_Dir folder;
    Image_Header ima;
    ima.input = folder.Write("scan.hdr", "header");
    ima.file_data = folder.Write("scan.img", "pixels");
    ima.input_buffer = Bytes({'m', 'e', 'm'});
    EXPECT_EQ(Image_Open({}, ima)->Read_Rest()->chars(), "header");
    EXPECT_EQ(Image_Open_Data({}, ima)->Read_Rest()->chars(), "pixels");

    ima.input_kind = Input_Kind::Memory;
    EXPECT_EQ(Image_Open({}, ima)->Read_Rest()->chars(), "mem");
    EXPECT_EQ(Image_Open_Data({}, ima)->Read_Rest()->chars(), "mem");
}

TEST(Reader, Refuses_Sizes_And_Offsets_That_A_Record_Cannot_Hold) {
    const Message_Log log;
    Image_Header ima;
    ASSERT_TRUE(Image_Set_Size({}, ima, 65535, 2, 3));
    EXPECT_FALSE(Image_Set_Size({}, ima, 7, 65536));
    EXPECT_FALSE(Image_Set_Size({}, ima, 7, 7, 7, -1));
    EXPECT_THAT(log.Text(), HasSubstr("ERROR: Invalid image resolution (x:7,y:65536,z:3,t:1)"));
    EXPECT_EQ(Image_Pixel_Count(ima), 65535U * 2 * 3);

    ASSERT_TRUE(Image_Set_Offset({}, ima, INT32_MAX));
    EXPECT_FALSE(Image_Set_Offset({}, ima, -1));
    EXPECT_FALSE(Image_Set_Offset({}, ima, int64_t{1} << 32));
    EXPECT_EQ(ima.ima_offset, INT32_MAX);

    ima.x = ima.y = ima.z = ima.t = 65535;
    EXPECT_FALSE(Image_Allocate_Pixels({}, ima, 2));
    EXPECT_THAT(log.Text(), HasSubstr("memory error in malloc (var=ima->data"));
}

TEST(Reader, Reports_Storage_That_Is_Missing_Or_Of_Another_Format) {
    const Message_Log log;
    Image_Header ima;
    EXPECT_EQ(Image_Storage<int>({}, ima), nullptr);
    ima.g2.storage = 5;
    EXPECT_EQ(Image_Storage<std::string>({}, ima), nullptr);
    EXPECT_EQ(*Image_Storage<int>({}, ima), 5);
    EXPECT_EQ(log.Count("ERROR:"), 2);
}

}  // namespace
}  // namespace pelm::test
