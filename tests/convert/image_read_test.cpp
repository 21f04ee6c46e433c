#include "convert/image_read.h"

#include "convert/format_table.h"
#include "convert/pixel_preparation.h"
#include "dicom_reader/storage.h"
#include "foundation/allocate.h"
#include "foundation/parallel.h"
#include "records.h"

namespace pelm::test {
namespace {

class Image_Read : public testing::Test {
protected:
    /// The pixels; none when the read fails.
    static std::vector<int32_t> Read(const Image_Header& described) {
        Image_Header ima = Post_Processed(described);
        if (Pelm_Image_Get_Image(Main_Window, ima)) return All_Pixels(ima);
        EXPECT_TRUE(ima.data.empty());
        return {};
    }
    void Expect_Refusal(const Image_Header& ima, const char* reason) {
        log_.Clear();
        EXPECT_THAT(Read(ima), IsEmpty()) << reason;
        EXPECT_THAT(log_.Text(), HasSubstr(reason));
    }

    Message_Log log_;
    Temp_Dir folder_;
    const File_Builder words_ = File_Builder().words(0, {1, 2, 3, 4, 5, 6});
};

TEST_F(Image_Read, Reads_Once_And_Settles_Range_Key_And_Size) {
    Image_Header ima = Post_Processed(Plain_Record(words_, {2, 1, 2, 1}));
    ima.ima_offset = 4;
    for (int pass = 0; pass < 2; ++pass) ASSERT_TRUE(Pelm_Image_Get_Image(Main_Window, ima));
    EXPECT_THAT(All_Pixels(ima), ElementsAre(3, 4, 5, 6));
    EXPECT_EQ(std::tuple(ima.g2.pix_min, ima.g2.pix_max, ima.image_key, ima.memory_size), std::tuple(3, 6, 18U, 8));
}

/// The key is the wrapping sum of every value, padding among them, whichever scan of the values gives it.
TEST_F(Image_Read, Keys_Sum_Every_Value_As_Settled) {
    struct Case {
        bool is_signed;
        int32_t fill;
        std::vector<int> words;
    };
    const std::vector<Case> cases = {
        {false, No_Fill, {1, 2, 3, 65535}},
        {true, No_Fill, {0xFFFD, 5, 0x8000, 7}},
        {true, -32768, {0xFFFD, 5, 0x8000, 7}},
        {false, 0, {0, 0, 0, 0}},
        {false, 4, {4, 4, 9, 4}},
    };
    for (const Case& c : cases) {
        Image_Header ima = Plain_Record(File_Builder().words(0, c.words), {2, 2, 1, 1});
        Image_Set_Bits(ima, 16, 16, c.is_signed);
        ima.g2.pix_fill = c.fill;
        ima = Post_Processed(ima);
        ASSERT_TRUE(Pelm_Image_Get_Image(Main_Window, ima));
        uint32_t expected = 0;
        for (const int word : c.words) {
            expected += c.is_signed ? static_cast<uint32_t>(static_cast<int16_t>(word)) : static_cast<uint32_t>(word);
        }
        EXPECT_EQ(ima.image_key, expected) << c.words[0] << " fill " << c.fill;
    }
}

TEST_F(Image_Read, Finds_Frames_Behind_Gaps_And_At_Their_Own_Offsets) {
    Image_Header ima = Plain_Record(words_, {2, 1, 2, 1});
    ima.frame_gap = 2;
    EXPECT_THAT(Read(ima), ElementsAre(2, 3, 5, 6));
    ima.ima_offset_vect = {6, 2};
    EXPECT_THAT(Read(ima), ElementsAre(5, 6, 3, 4));

    Image_Header colour = Plain_Record(File_Builder().raw(0, {1, 2, 3, 4, 5, 6}), {1, 1, 2, 1}, 8);
    colour.g2.pix_plane = 3;
    colour.ima_offset_vect = {3, 0};
    std::vector<int32_t> pixels = Read(colour);
    for (int32_t& pixel : pixels) pixel &= 0xFFFFFF;
    EXPECT_THAT(pixels, ElementsAre(0x060504, 0x030201));
}

TEST_F(Image_Read, Reads_All_Of_Bit_Packed_Data) {
    Image_Header ima = Plain_Record(File_Builder().raw(0, {0x12, 0x34, 0x56}), {3, 1, 2, 1}, 4);
    EXPECT_THAT(Read(ima), ElementsAre(1, 2, 3, 4, 5, 6));
    ima.ima_offset_vect = {1, 0};
    EXPECT_THAT(Read(ima), ElementsAre(3, 4, 5, 1, 2, 3));
    EXPECT_THAT(Read(Plain_Record(File_Builder().raw(0, {0xFF, 0xFF, 0xFF}), {2, 1, 1, 1}, 12)),
                ElementsAre(4095, 4095));
}

TEST_F(Image_Read, A_Companion_File_Is_Read_Whole_And_In_Chunks) {
    constexpr int Size = 1025 * 1024;
    Image_Header ima = Image_Header_For(Main_Window, folder_.Write("a.hdr", "h")).value();
    ima.file_data = folder_.Write("a.img", File_Builder().u8(Size - 1, 7).content());
    ima.x = 1025;
    ima.y = 1024;
    ima.g2.pix_store = 8;
    const std::vector<int32_t> pixels = Read(ima);
    ASSERT_EQ(pixels.size(), size_t{Size});
    EXPECT_EQ(pixels.back(), 7);
}

// The chunks of a read go side by side: each byte lands in its place, from a file or from memory, on any number of
// threads, whether the last chunk is whole or not and whether the chunks fill one run of the threads or several.
TEST_F(Image_Read, Chunks_Read_Side_By_Side_Land_In_Their_Places) {
    constexpr size_t Chunk = 1 << 20;
    for (const auto& [columns, rows] : {std::pair<uint16_t, uint16_t>{1023, 1025}, {1024, 1024}, {4099, 1791}}) {
        std::vector<uint8_t> bytes(size_t{columns} * rows);
        for (size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<uint8_t>(at * 131 + at / Chunk);
        const File_Builder content = File_Builder().raw(0, bytes);
        Image_Header from_file = Image_Header_For(Main_Window, folder_.Write("a.hdr", "h")).value();
        from_file.file_data = folder_.Write("a.img", content.content());
        for (Image_Header ima : {from_file, Plain_Record(content, {1, 1, 1, 1}, 8)}) {
            ima.x = columns;
            ima.y = rows;
            ima.g2.pix_store = 8;
            for (const size_t threads : {1, 3, 16}) {
                SCOPED_TRACE(testing::Message() << bytes.size() << " bytes on " << threads << " threads");
                Set_Pool_Threads(threads);
                Image_Header read = Post_Processed(ima);
                ASSERT_TRUE(Pelm_Image_Get_Image(Main_Window, read)) << log_.Text();
                ASSERT_EQ(read.data.size(), bytes.size());
                EXPECT_TRUE(std::ranges::equal(read.data.samples(), bytes));
            }
        }
    }
    Set_Pool_Threads(0);
}

TEST_F(Image_Read, Refuses_What_The_Input_Does_Not_Hold_Before_Allocating) {
    const Scoped limit(Allocation_Limit, 0);
    Expect_Refusal(Plain_Record(words_, {7, 1, 1, 1}), "ERROR: End of File while reading: (12 /vs/ 14)");
    Expect_Refusal(Plain_Record(words_, {65535, 65535, 65535, 1}), "(12 /vs/ 562924184010750)");
    Expect_Refusal(Plain_Record(words_, {65535, 65535, 65535, 65535}, 32), "End of File");

    Image_Header ima = Plain_Record(words_, {2, 1, 2, 1});
    ima.ima_offset = -2;
    Expect_Refusal(ima, "End of File");
    ima.ima_offset_vect = {0, 10};
    Expect_Refusal(ima, "(2 /vs/ 4)");
    ima.ima_offset_vect = {0};
    Expect_Refusal(ima, "only 1 of 2 frames");

    Image_Header repeated = Plain_Record(File_Builder().u8(0xFFFF, 0), {256, 256, 8000, 1}, 8);
    repeated.ima_offset_vect.resize(8000);
    Expect_Refusal(repeated, "The frames overlap");
}

TEST_F(Image_Read, Refuses_Pixels_That_It_Could_Not_Show) {
    Expect_Refusal(Plain_Record(words_, {2, 1, 1, 1}, 24), "Unsupported image type !");

    const std::pair<Image_Reader_Fn, const char*> readers[] = {
        {nullptr, "Unsupported image type !"},
        {[](Window_Handle, Image_Header& ima) { return (ima.data = Buffer(3)), true; }, "Unsupported image type !"},
        {[](Window_Handle, Image_Header& ima) { return (ima.data = Buffer(4)).bytes().u8(4) == 0; }, "is damaged"},
        {[](Window_Handle, Image_Header&) -> bool { throw std::bad_alloc(); }, "memory error"},
    };
    for (const auto& [reader, reason] : readers) {
        log_.Clear();
        Image_Header ima = Post_Processed(Plain_Record(words_, {2, 1, 1, 1}));
        ima.g2.storage_kind = Storage_Kind::Format_Own;
        EXPECT_FALSE(Image_Read_With(Main_Window, ima, {.prepare = Nothing_To_Prepare, .read_image = reader}));
        EXPECT_TRUE(ima.data.empty());
        EXPECT_THAT(log_.Text(), HasSubstr(reason));
    }
}

TEST_F(Image_Read, Each_Format_Explains_The_Compression_That_It_Lacks) {
    const std::pair<Format_Code, const char*> cases[] = {
        {Format_Code::IGB, "for IGB images!\n\t\t   File:scan compression:1\n"},
        {Format_Code::Siemens_Vision, "for SIEMENS NATIVE images!"},
        {Format_Code::Kretz, "\t  Compression: Lossy"},
        {Format_Code::Toshiba_NM, "for this image type!\n\t\t   Format=TOSHIBA NEMA NM\n\t\t   File=scan\n"},
        {Format_Code::Hitachi_MPR, "for this image type!"},
        {Format_Code::NEMA_Compressed, "Unsupported image type !\n\t\t   Please contact Pelmarinth"},
    };
    Image_Header ima = Plain_Record(words_, {2, 1, 1, 1});
    ima.name = "scan";
    ima.g2.storage_kind = Storage_Kind::Format_Own;
    for (const auto& [format, reason] : cases) {
        ima.format = format;
        Expect_Refusal(ima, reason);
    }
}

TEST_F(Image_Read, A_Very_Wide_Range_Ends_The_Trust_In_A_Header) {
    for (const int highest : {32000, 32001}) {
        Image_Header ima = Plain_Record(File_Builder().words(0, {-32000, highest}), {2, 1, 1, 1});
        ima.g2.pix_signed = true;
        ima = Post_Processed(ima);
        ASSERT_TRUE(Pelm_Image_Get_Image(Main_Window, ima));
        EXPECT_EQ(Has(ima.image_flags, Image_Flag::Trusted_Pixels), highest == 32000);
    }
}

TEST_F(Image_Read, Pure_White_Is_Not_Taken_For_A_Wrong_Sign) {
    for (const auto& [stored, shown] : {std::pair{0xFFFF, 65535}, {0xFC18, -1000}}) {
        Image_Header ima = Post_Processed(Plain_Record(File_Builder().words(0, {0, stored, 40}), {3, 1, 1, 1}));
        ASSERT_TRUE(Pelm_Image_Get_Image(Main_Window, ima));
        EXPECT_EQ(Image_Get_Pixel(ima, 1, 0), shown);
    }
}

TEST_F(Image_Read, Prepares_The_DICOM_Variants) {
    Image_Header ima = Image_Header_For(Main_Window, folder_.Write("a.dcm", "0123456789")).value();
    ima.g4.manufacturer = "Hitachi ALOKA";
    ima.NEMA_transfert = NEMA_Transfer_Mode::ROGAN;
    ima.g2.pix_kind = Pixel_Kind::Planar;
    ima.g2.storage_kind = static_cast<Storage_Kind>(0x81);
    ima.g2.storage = Storage_NEMA{.file_offset = {2}, .image_size = {8}};
    ASSERT_TRUE(Image_Image_PreProc(Main_Window, ima, Format_Row_Of(Format_Code::DICOM)));
    EXPECT_EQ(ima.g2.pix_kind, Pixel_Kind::Interleaved);
    EXPECT_THAT(std::any_cast<Storage_NEMA>(ima.g2.storage).image_size, ElementsAre(4));

    ima.g2.storage_kind = Storage_Kind::Format_Own;
    EXPECT_FALSE(Image_Image_PreProc(Main_Window, ima, Format_Row_Of(Format_Code::Fuji_DICOM)));
    const std::string companion = folder_.Write("a.std", "123");
    ASSERT_TRUE(Image_Image_PreProc(Main_Window, ima, Format_Row_Of(Format_Code::Fuji_DICOM)));
    EXPECT_EQ(ima.g2.storage_kind, Storage_Kind::JPEG_Lossless);
    EXPECT_THAT(log_.Text(), HasSubstr("*** Image: " + companion + " (3 bytes)"));
}

}  // namespace
}  // namespace pelm::test
