#include <gmock/gmock.h>

#include "codecs/jpeg.h"
#include "codecs/pmsct.h"
#include "convert/image_read.h"
#include "image/reader.h"
#include "support/formats/picture_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr size_t End = File_Builder::End;

std::vector<int> Colours(const Loaded& loaded) {
    std::vector<int> pixels = loaded.images.empty() ? std::vector<int>() : Pixels(loaded.images[0]);
    for (int& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

Stream With_Segment(Stream stream, uint8_t marker, std::string_view body) {
    const auto segment =
        File_Builder(Byte_Order::Big).raw(0, {0xFF, marker}).i16(2, 2 + std::ssize(body)).text(4, body);
    stream.insert(stream.begin() + 2, segment.content().begin(), segment.content().end());
    return stream;
}

/// A 16-bit record of one row whose pixels lie in `input`, two bytes in.
Image_Header Memory_Record(Format_Code format, Storage_Kind kind, uint16_t columns, const Stream& input) {
    Image_Header ima;
    ima.format = format;
    ima.input_kind = Input_Kind::Memory;
    ima.input_buffer = File_Builder().raw(2, input).bytes();
    ima.ima_offset = 2;
    ima.x = columns;
    ima.y = 1;
    Image_Set_Bits(ima, 16, 16, false);
    ima.g2.pix_type = Pixel_Type::UInt16;
    ima.g2.storage_kind = kind;
    ima.image_flags = Image_Flag::Trusted_Pixels;
    return ima;
}

TEST(Pictures, Open_As_RGBA_And_Are_Refused_When_Cut) {
    testing::internal::CaptureStderr();
    for (Named_File file : {Named_File("a.bmp", BMP_File()), {"a.gif", GIF_File()}, {"a.png", PNG_File()}}) {
        const Loaded loaded = Load({{file}});
        EXPECT_EQ(loaded.messages, "");
        EXPECT_EQ(Colours(loaded), Four_Pixels) << file.name;
        EXPECT_EQ(loaded.images.at(0).g2.pix_type, Pixel_Type::RGBA_8);
        EXPECT_EQ(loaded.images.at(0).modality, Modality::SC);

        file.content.resize(file.content.size() - (file.name == "a.png" ? 24 : 4));
        const Loaded cut = Load({{file}});
        EXPECT_EQ(cut.images.size(), 0U) << file.name;
        EXPECT_THAT(cut.messages, HasSubstr("Damaged picture data"));
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

/// A BMP of a picture of two colours, its rows stored top first when `top_first`, as the negative height then says.
File_Builder BMP_Of(int bits, const std::vector<std::vector<int>>& rows, bool top_first) {
    constexpr int Palette[] = {0x2040F0, 0xC08010};  // as B, G, R, 0 from the lowest byte
    const auto columns = static_cast<int>(rows[0].size());
    const int row_size = (columns * bits + 31) / 32 * 4;
    const int palette_size = bits <= 8 ? 4 << bits : 0;
    const int pixels_at = 54 + palette_size;
    const auto height = static_cast<int>(rows.size());
    File_Builder file(Byte_Order::Little, static_cast<size_t>(pixels_at + row_size * height));
    file.text(0, "BM").i32(2, static_cast<int64_t>(file.size())).i32(10, pixels_at).i32(14, 40).i32(18, columns);
    file.i32(22, top_first ? -height : height).words(26, {1, bits});
    for (int entry = 0; entry < 2 && palette_size > 0; ++entry) file.i32(54 + 4 * entry, Palette[entry]);
    for (int y = 0; y < height; ++y) {
        const size_t row_at = pixels_at + static_cast<size_t>(row_size * (top_first ? y : height - 1 - y));
        for (int x = 0; x < columns; ++x) {
            const int index = rows[y][x];
            if (bits > 8) {
                const int bytes = bits / 8;
                for (int c = 0; c < 3; ++c) file.u8(row_at + x * bytes + c, Palette[index] >> (8 * c) & 0xFF);
                continue;
            }
            const size_t at = row_at + x * bits / 8;
            const int shift = 8 - bits - x * bits % 8;
            file.u8(at, file.bytes().u8(static_cast<int64_t>(at)) | index << shift);
        }
    }
    return file;
}

TEST(Pictures, A_BMP_Opens_With_Its_Rows_Stored_Either_Way) {
    const std::vector<std::vector<int>> rows = {{0, 1, 1}, {1, 1, 0}, {0, 0, 1}};
    std::vector<int> expected;
    for (const auto& row : rows) {
        for (const int index : row) expected.push_back(index == 0 ? 0xF04020 : 0x1080C0);  // R, G, B from the lowest
    }
    for (const int bits : {1, 4, 8, 24, 32}) {
        for (const bool top_first : {false, true}) {
            const Loaded loaded = Load({{{"a.bmp", BMP_Of(bits, rows, top_first)}}});
            EXPECT_EQ(loaded.messages, "") << bits << " bits, top first " << top_first;
            EXPECT_EQ(Colours(loaded), expected) << bits << " bits, top first " << top_first;
        }
    }
}

TEST(Pictures, A_Run_Length_Coded_BMP_Stored_Top_First_Is_Refused) {
    for (const int compression : {1, 2}) {
        for (const bool top_first : {false, true}) {
            File_Builder file = BMP_Of(compression == 1 ? 8 : 4, {{0, 1}, {1, 0}}, top_first);
            // One pixel after another by runs of one, a row at a time, then the end of the picture.
            const int pixels_at = static_cast<int>(file.bytes().u32(10));
            const std::vector<int> runs = compression == 1 ? std::vector{1, 0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 1}
                                                           : std::vector{2, 0x01, 0, 0, 2, 0x10, 0, 0, 0, 1};
            file.resize(static_cast<size_t>(pixels_at) + runs.size());
            for (size_t at = 0; at < runs.size(); ++at) file.u8(pixels_at + at, runs[at]);
            file.i32(2, static_cast<int64_t>(file.size())).i32(30, compression).i32(34, std::ssize(runs));
            const Loaded loaded = Load({{{"a.bmp", file}}});
            EXPECT_EQ(loaded.images.size(), top_first ? 0U : 1U) << compression << loaded.messages;
            EXPECT_EQ(loaded.messages.find("said to be stored top first") != std::string::npos, top_first);
        }
    }
}

TEST(Pictures, Pixels_That_The_Runs_Of_A_BMP_Leave_Unset_Take_The_First_Colour) {
    File_Builder file = BMP_Of(8, {{1, 1}, {1, 1}}, false);
    const int pixels_at = static_cast<int>(file.bytes().u32(10));
    // The bottom row, then the end of the picture.
    const std::vector<int> runs = {2, 1, 0, 0, 0, 1};
    file.resize(static_cast<size_t>(pixels_at) + runs.size());
    for (size_t at = 0; at < runs.size(); ++at) file.u8(pixels_at + at, runs[at]);
    file.i32(2, static_cast<int64_t>(file.size())).i32(30, 1).i32(34, std::ssize(runs));
    const Loaded loaded = Load({{{"a.bmp", file}}});
    EXPECT_EQ(Colours(loaded), (std::vector{0xF04020, 0xF04020, 0x1080C0, 0x1080C0})) << loaded.messages;
}

TEST(JPEG_Files, Keep_Their_Depth_And_Sign) {
    const Test_Frame frame = Noisy_Frame({30, 20, 1, 16, 16}, 15);
    const Test_Frame signed_frame = Noisy_Frame({30, 20, 1, 16, 12, true}, 10);
    // Noise over the whole range looks the same in every reading: only what the stream states can decide.
    const auto every = [](bool is_signed) {
        Test_Frame frame = Noisy_Frame({30, 20, 1, 16, 16, is_signed}, 16, 3);
        frame.samples.front() = is_signed ? INT16_MIN : 0;
        frame.samples.back() = is_signed ? INT16_MAX : UINT16_MAX;
        return frame;
    };
    const Test_Frame every_value = every(false);
    const Test_Frame every_signed_value = every(true);
    const std::pair<Stream, const Test_Frame&> cases[] = {
        {Encode_JPEG_Lossless(frame), frame},
        {Encode_JPEG_LS(frame), frame},
        {Encode_JPEG_2000(frame, true), frame},
        {Encode_JPEG_2000(signed_frame), signed_frame},
        {Encode_JPEG_Lossless(every_value), every_value},
        {Encode_JPEG_LS(every_value), every_value},
        {Encode_JPEG_2000(every_value), every_value},
        {Encode_JPEG_2000(every_value, true), every_value},
        {Encode_JPEG_2000(every_signed_value), every_signed_value},
        {Encode_JPEG_2000(every_signed_value, true), every_signed_value},
    };
    for (size_t index = 0; index < std::size(cases); ++index) {
        const auto& [stream, expected] = cases[index];
        const Loaded loaded = Load_From_Memory({{{"a", stream}}});
        EXPECT_EQ(loaded.messages, "") << index;
        EXPECT_EQ(Pixels(loaded.images.at(0)), expected.samples) << index;
    }
}

TEST(JPEG_Files, The_Stream_Says_What_Its_Colours_Are) {
    using namespace std::string_view_literals;
    const auto adobe = [](const Stream& stream) { return With_Segment(stream, 0xEE, "Adobe\0\x64\0\0\0\0\0"sv); };
    const Test_Frame pixel{{1, 1, 3}, {76, 85, 255}};
    const Stream DCT = Encode_JPEG_DCT(pixel);
    EXPECT_THAT(Colours(Load({{{"a.jpg", DCT}}})), ElementsAre(0x0000FE));
    EXPECT_THAT(Colours(Load({{{"a.jpg", adobe(DCT)}}})), ElementsAre(0xFF554C));
    EXPECT_THAT(Colours(Load({{{"a.jpg", With_Segment(Encode_JPEG_Lossless(pixel), 0xE0, "JFIF")}}})),
                ElementsAre(0xFF554C));

    const Test_Frame deep{{1, 1, 3, 16, 12}, {0x4C0, 0x550, 0xFFF}};
    EXPECT_THAT(Colours(Load({{{"a.jpg", Encode_JPEG_Lossless(deep)}}})), ElementsAre(0xFF554C));

    const Stream CMYK = adobe(Encode_JPEG_DCT({{1, 1, 4}, {255, 0, 0, 255}}));
    EXPECT_THAT(Colours(Load({{{"a.jpg", CMYK}}})), ElementsAre(0x0000FF));
    EXPECT_THAT(Colours(Load({{{"a.jpg", Stream(CMYK.begin(), CMYK.end() - 5)}}})), ElementsAre());
}

TEST(JPEG_Files, A_Palette_Box_Is_Applied_Unless_Indices_Are_Wanted) {
    using namespace std::string_view_literals;
    const Test_Frame indices{{2, 1}, {1, 0}};
    const Bytes file(Encode_JPEG_2000(indices, true), Byte_Order::Big);
    const auto header_at = static_cast<int64_t>(file.chars().find("jp2h") - 4);
    const int64_t header_end = header_at + file.u32(header_at);
    constexpr auto Boxes =
        "\0\0\0\x14pclr\0\2\3\7\7\7\1\2\3\4\5\6"
        "\0\0\0\x14"
        "cmap\0\0\1\0\0\0\1\1\0\0\1\2"sv;
    File_Builder with_palette(Byte_Order::Big);
    with_palette.raw(0, file.sub(0, header_end).span()).text(End, Boxes).raw(End, file.from(header_end).span());
    with_palette.i32(header_at, file.u32(header_at) + std::ssize(Boxes));

    EXPECT_THAT(Colours(Load({{{"a.jpg", with_palette}}})), ElementsAre(0x060504, 0x030201));
    Stream pixels(2);
    EXPECT_TRUE(Decode_Frame({}, NEMA_Compression_Code::JPEG_2000, with_palette.bytes(), indices.layout,
                             "PALETTE COLOR", pixels));
    EXPECT_THAT(pixels, ElementsAre(1, 0));
}

TEST(JPEG_Analysis, Fills_The_Record_And_Lists_The_Markers) {
    const Test_Frame frame = Noisy_Frame({40, 10, 1, 16, 10}, 3);
    const Bytes stream(With_Segment(Encode_JPEG_Lossless(frame), 0xFE, "Scanner V2.3"));
    const Message_Log log;
    const Scoped dump(Header_Dump_Level, Level::Report);
    Image_Header ima;
    EXPECT_EQ(JPEG_Analyse_Header(stream, ima), JPEG_Decoder_Code::Lossless);
    EXPECT_THAT((std::array<int, 5>{ima.x, ima.y, ima.g2.pix_plane, ima.g2.pix_store, ima.g2.pix_size}),
                ElementsAre(40, 10, 1, 16, 10));
    EXPECT_EQ(ima.g1.image_comment, "Scanner V2.3");
    EXPECT_EQ(ima.g4.lossy_ratio, 0);
    EXPECT_THAT(log.Text(), HasSubstr("SOF3  at 18, 9 bytes"));

    ima.g1.image_comment = "kept";
    ima.g4.lossy_compression = true;
    JPEG_Analyse_Header(stream, ima);
    EXPECT_EQ(ima.g1.image_comment, "kept");
    EXPECT_FLOAT_EQ(ima.g4.lossy_ratio, 800.0F / static_cast<float>(stream.size()));

    Image_Header lossy;
    EXPECT_EQ(JPEG_Analyse_Header(Bytes(Encode_JPEG_DCT(Noisy_Frame({8, 8}, 2))), lossy), JPEG_Decoder_Code::DCT);
    EXPECT_TRUE(lossy.g4.lossy_compression);

    // A caller that skips a bad frame must not have its whole file refused.
    const Overrun_Watch watch;
    EXPECT_EQ(JPEG_Analyse_Header(stream.sub(0, 25), ima), JPEG_Decoder_Code::None);
    EXPECT_FALSE(JPEG_Lossless_Image(stream.sub(0, stream.size() - 9)));
    EXPECT_FALSE(watch.Tripped());
    EXPECT_TRUE(std::ranges::equal(JPEG_Lossless_Image(stream).value().samples(), frame.Plain()));
}

TEST(JPEG_Pixels, A_Signed_Stream_Makes_A_Big_Endian_Record_Signed) {
    const Test_Frame frame{{3, 1, 1, 16, 12, true}, {-5, 300, -2000}};
    Image_Header ima = Memory_Record(Format_Code::DICOM_File, Storage_Kind::JPEG_2000, 3, Encode_JPEG_2000(frame));
    ima.g2.pix_swap = Byte_Order::Big;
    ASSERT_TRUE(JPEG_Read_Image({}, ima));
    EXPECT_EQ(Pixels(ima), frame.samples);
    EXPECT_TRUE(ima.g2.pix_signed);
}

TEST(PMSCT, Expands_Runs_And_Then_Differences) {
    // 1, 1000, three steps of -2, a pixel whose escape and low byte come from one run, a difference of A5.
    const Stream stream = {0x01, 0x5A, 0xE8, 0x03, 0xA5, 2, 0xFE, 0xA5, 1, 0x5A, 0x01, 0xA5, 0, 0xA5};
    Image_Header ima = Memory_Record(Format_Code::DICOM_File, Storage_Kind::Plain, 7, stream);
    Image_Header cut = ima;
    PMSCT_RLE1_Locate(ima, 2, 14);
    ASSERT_TRUE(Pelm_Image_Get_Image({}, ima));
    EXPECT_THAT(Pixels(ima), ElementsAre(1, 1000, 998, 996, 994, 346, 255));

    const Message_Log log;
    PMSCT_RLE1_Locate(cut, 2, 13);
    EXPECT_FALSE(Pelm_Image_Get_Image({}, cut));
    EXPECT_THAT(log.Text(), HasSubstr("Damaged PMSCT data"));
}

TEST(Vendor_Compressions, Are_Refused_By_Name_While_Plain_Pixels_Open) {
    const std::pair<Format_Code, const char*> cases[] = {{Format_Code::SPI_Compressed, "SPI Huffman"},
                                                         {Format_Code::SPI_Lempel_Ziv, "SPI Lempel-Ziv"},
                                                         {Format_Code::ISAC, "IS&C"},
                                                         {Format_Code::SIENET, "SIENET"},
                                                         {Format_Code::Elscint_Rice, "Elscint Rice"}};
    for (const auto& [format, name] : cases) {
        const Message_Log log;
        Image_Header ima = Memory_Record(format, Storage_Kind::Format_Own, 2, {1, 0, 2, 0});
        EXPECT_FALSE(Pelm_Image_Get_Image({}, ima));
        EXPECT_THAT(log.Text(), HasSubstr(std::string(name) + " compression is not supported"));
    }
    Image_Header plain = Memory_Record(Format_Code::SIENET, Storage_Kind{Offset_From_Pixel_Data}, 2, {1, 0, 2, 0});
    ASSERT_TRUE(Pelm_Image_Get_Image({}, plain));
    EXPECT_THAT(Pixels(plain), ElementsAre(1, 2));
}

}  // namespace
}  // namespace pelm::test
