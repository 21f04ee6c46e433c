#include "image/reader.h"

#include <gmock/gmock.h>

#include <memory>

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

TEST(Reader, Stored_Frames_Keep_Out_Of_Every_Header_Byte_And_A_Decoder_Where_It_Starts) {
    // Three frames of 3 x 2 16-bit pixels, 12 bytes each: back to back, each behind a gap of 4, or at offsets of
    // their own (each offset that of the frame's gap). A header of 2 bytes is put at every position in turn.
    struct Layout {
        int offset;
        int gap;
        std::vector<int32_t> offsets;
    };
    const Layout layouts[] = {{20, 0, {}}, {20, 4, {}}, {0, 0, {}}, {0, 4, {}}, {0, 4, {50, 20, 90}}};
    for (const auto& [offset, gap, offsets] : layouts) {
        std::vector<std::pair<int, int>> frames;  // first byte and one past the last
        for (int i = 0; i < 3; ++i) {
            const int at = offsets.empty() ? offset + i * (12 + gap) + gap : offsets[i] + gap;
            frames.emplace_back(at, at + 12);
        }
        for (const Storage_Kind kind : {Storage_Kind::Plain, Storage_Kind::Format_Own}) {
            for (int header = 0; header < 110; ++header) {
                Image_Header ima;
                ima.input_kind = Input_Kind::Memory;
                ima.file_size = 200;
                ima.x = 3, ima.y = 2, ima.z = 3;
                ima.g2.pix_store = 16;
                ima.g2.storage_kind = kind;
                ima.ima_offset = offset;
                ima.frame_gap = gap;
                ima.ima_offset_vect = offsets;
                Byte_Ranges bytes;
                bytes.Add(header, header + 2);
                ima.header_bytes = std::make_shared<const Byte_Ranges>(bytes);

                // Frames back to back are one region, which passes when it starts at byte 0.
                const bool is_one_region = offsets.empty() && gap == 0;
                bool taken = false;
                for (size_t i = 0; i < frames.size(); ++i) {
                    const auto [at, end] = frames[i];
                    const bool is_checked = (is_one_region ? frames[0].first : at) != 0 &&
                                            (kind == Storage_Kind::Plain || i == 0 || !offsets.empty());
                    const bool overlaps =
                        kind == Storage_Kind::Plain ? header < end && header + 2 > at : at >= header && at < header + 2;
                    taken = taken || (is_checked && overlaps);
                }
                SCOPED_TRACE(testing::Message() << "offset " << offset << ", gap " << gap << ", " << offsets.size()
                                                << " offsets, header at " << header);
                const Message_Log log;
                EXPECT_EQ(Image_Require_Pixels_Outside_Header({}, ima), !taken) << log.Text();
            }
        }
    }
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
