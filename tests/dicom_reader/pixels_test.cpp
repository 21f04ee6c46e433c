#include "image/pixels.h"

#include <gmock/gmock.h>

#include "convert/load.h"
#include "dicom_reader/nema.h"
#include "foundation/allocate.h"
#include "foundation/strings.h"
#include "support/formats/dicom_files.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr uint32_t Pixel_Data = 0x7FE00010, Planar = 0x00280006, High_Bit = 0x00280102;
constexpr uint32_t Descriptors = 0x00281101, Tables = 0x00281201, Segments = 0x00281221;

/// Those of all images; a colour as 0xBBGGRR.
std::vector<int> All_Pixels(const Loaded& loaded) {
    std::vector<int> all;
    for (const Image_Header& ima : loaded.images) {
        for (const int pixel : Pixels(ima)) all.push_back(Is_Colour(ima.g2.pix_type) ? pixel & 0xFFFFFF : pixel);
    }
    return all;
}

Loaded Open(const DICOM_Builder& image, std::string_view syntax = Syntax::Explicit_Little) {
    return Load(DICOM_Files(image.File(syntax)));
}

/// So that each of its frames gets a record, and is located by itself.
DICOM_Builder With_Differing_Frames(DICOM_Builder image) {
    return image.sequence(0x52009230, {DICOM_Frame_Groups(0, 1), DICOM_Frame_Groups(1, 2)});
}

TEST(DICOM_Native, Every_Layout_Of_Two_Frames_In_Both_Byte_Orders) {
    const auto grey = [](int columns, int allocated, int stored, bool is_signed) {
        return DICOM_Header(columns, 1, 2).bits(allocated, stored, is_signed);
    };
    const auto colour = [](const char* name, int bits = 8) { return DICOM_Colour(name, 2, 1, 2, bits); };
    const std::vector<int> rgb = {0x030201, 0x060504, 0x090807, 0x0C0B0A};
    const std::vector<int> from_YBR = {0x0A0A0A, 0x141414, 0x0000FE, 0x0000FE};
    const struct {
        const char* name;
        DICOM_Builder image;
        std::vector<int> pixels;
    } cases[] = {
        {"bits", grey(5, 1, 1, false).pixel_bytes({0xA3, 0x02}), {1, 1, 0, 0, 0, 1, 0, 1, 0, 1}},
        {"bits in words", grey(5, 1, 1, false).pixel_words({0x02A3}), {1, 1, 0, 0, 0, 1, 0, 1, 0, 1}},
        {"bytes", grey(3, 8, 8, false).pixel_bytes({1, 2, 3, 4, 5, 250}), {1, 2, 3, 4, 5, 250}},
        {"bytes in words", grey(3, 8, 8, true).raw(Pixel_Data, VR::OW, {1, 2, 3, 4, 5, 250}), {1, 2, 3, 4, 5, -6}},
        {"packed", grey(2, 12, 12, false).pixel_words({0x4123, 0x2512, 0x1261}), {0x123, 0x124, 0x125, 0x126}},
        {"12 of 16", grey(1, 16, 12, true).pixel_words({0x8FFF, 0x1001}), {-1, 1}},
        {"32", grey(1, 32, 32, true).us(Planar, 1).numbers(Pixel_Data, VR::OL, {70000, -3}), {70000, -3}},
        {"RGB", colour("RGB").pixel_bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), rgb},
        {"planar", colour("RGB").us(Planar, 1).pixel_bytes({1, 4, 2, 5, 3, 6, 7, 10, 8, 11, 9, 12}), rgb},
        {"RGB of 16",
         colour("RGB", 16).pixel_words({256, 512, 768, 1024, 1280, 1536, 1792, 2048, 2304, 2560, 2816, 3072}), rgb},
        {"planar 12 of 16",
         colour("RGB").bits(16, 12).us(Planar, 1).pixel_words({16, 64, 32, 80, 48, 96, 112, 160, 128, 176, 144, 192}),
         rgb},
        {"YBR", colour("YBR_FULL").pixel_bytes({10, 128, 128, 20, 128, 128, 76, 85, 255, 76, 85, 255}), from_YBR},
        {"422", colour("YBR_FULL_422").pixel_bytes({10, 20, 128, 128, 76, 76, 85, 255}), from_YBR},
        {"422 in name only", colour("YBR_FULL_422").pixel_bytes({10, 128, 128, 20, 128, 128, 76, 85, 255, 76, 85, 255}),
         from_YBR},
    };
    for (const auto& [name, image, pixels] : cases) {
        for (const auto syntax : {Syntax::Explicit_Little, Syntax::Explicit_Big}) {
            EXPECT_EQ(All_Pixels(Open(image, syntax)), pixels) << name << " in " << syntax;
            EXPECT_EQ(All_Pixels(Open(With_Differing_Frames(image), syntax)), pixels) << name << " divided, " << syntax;
        }
    }
}

TEST(DICOM_Native, Says_When_The_Header_Describes_Only_Part_Of_The_Data) {
    EXPECT_THAT(Open(DICOM_Header(2, 1).pixel_words({1, 2, 3, 4})).messages, HasSubstr("much longer than the image"));
    EXPECT_EQ(Open(DICOM_Header(2, 1).pixel_words({1, 2, 0})).messages, "");
}

TEST(DICOM_Native, GE_Private_Syntax_Has_Big_Endian_Pixels_Only) {
    const auto image = DICOM_Header(3, 1).pixel_bytes({0, 1, 0, 2, 1, 0});
    EXPECT_THAT(All_Pixels(Open(image, Syntax::GE_Private)), ElementsAre(1, 2, 256));
}

TEST(DICOM_Native, Floats_Keep_Their_Real_Values) {
    for (const auto& [tag, vr] : {std::pair(0x7FE00008U, VR::OF), std::pair(0x7FE00009U, VR::OD)}) {
        const Loaded loaded = Open(DICOM_Header(2, 1).numbers(tag, vr, {-0.25, 1.5}), Syntax::Explicit_Big);
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        const Image_Group_Pixel& g2 = loaded.images[0].g2;
        const auto real = [&](int pixel) { return Image_Pixel_Rescale(pixel, g2.pix_type, g2.intercept, g2.slope); };
        EXPECT_NEAR(real(Pixels(loaded.images[0])[0]), -0.25, 0.01);
        EXPECT_NEAR(real(Pixels(loaded.images[0])[1]), 1.5, 0.01);
    }
}

DICOM_Builder Palette_Image(const std::vector<double>& descriptor, uint32_t tag, const std::vector<double>& words) {
    DICOM_Builder image = DICOM_Colour("PALETTE COLOR", 6, 1, 1, 16).pixel_words({0, 1, 2, 3, 4, 300});
    Set_Palettes(image, Descriptors, VR::US, descriptor);
    Set_Palettes(image, tag, VR::OW, words);
    return image;
}

TEST(DICOM_Palette, Tables_Of_Every_Form_Become_RGB) {
    std::vector<double> full(65536, 0x0700);
    full[300] = 0x0900;
    const struct {
        const char* name;
        DICOM_Builder image;
        std::vector<int> levels;
    } cases[] = {
        {"clamped at both ends", Palette_Image({3, 1, 16}, Tables, {0x0100, 0x02FF, 0x0300}), {1, 1, 2, 3, 3, 3}},
        {"bytes", Palette_Image({4, 0, 8}, Tables, {0x0201, 0x0403}), {1, 2, 3, 4, 4, 4}},
        {"bytes in words", Palette_Image({2, 0, 8}, Tables, {5, 6}), {5, 6, 6, 6, 6, 6}},
        {"bytes said to be words", Palette_Image({2, 0, 16}, Tables, {5, 6}), {5, 6, 6, 6, 6, 6}},
        {"65536 entries", Palette_Image({0, 0, 16}, Tables, full), {7, 7, 7, 7, 7, 9}},
        {"signed", Palette_Image({3, 0xFFFF, 16}, Tables, {256, 512, 768}).bits(16, 16, true), {2, 3, 3, 3, 3, 3}},
        {"indices below the high bit",
         Palette_Image({3, 0, 16}, Tables, {0x0100, 0x02FF, 0x0300})
             .bits(16, 12)
             .us(0x00280102, 15)
             .pixel_words({0x0000, 0x0010, 0x002F, 0x0030, 0x0040, 0xF005}),
         {1, 2, 3, 3, 3, 3}},
        {"segments",
         Palette_Image({6, 0, 16}, Segments, {0, 1, 256, 1, 2, 1280, 0, 1, 2304, 2, 1, 6, 0}),
         {1, 3, 5, 9, 7, 5}},
    };
    for (const auto& [name, image, levels] : cases) {
        std::vector<int> greys;
        for (const int level : levels) greys.push_back(level * 0x010101);
        for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Big}) {
            EXPECT_EQ(All_Pixels(Open(image, syntax)), greys) << name << " in " << syntax;
        }
    }
}

TEST(DICOM_Palette, Malformed_Segments_Leave_A_Grey_Image_And_A_Warning) {
    const std::vector<double> cases[] = {{1, 2, 500}, {0, 9, 1}, {0, 0, 0}, {2, 1, 0, 0}, {0, 1, 5, 2, 1, 99, 99}, {}};
    for (const std::vector<double>& words : cases) {
        const Loaded loaded = Open(Palette_Image({6, 0, 16}, Segments, words));
        EXPECT_THAT(All_Pixels(loaded), ElementsAre(0, 1, 2, 3, 4, 300));
        EXPECT_THAT(loaded.messages, HasSubstr("palette is missing or damaged"));
    }
}

TEST(DICOM_Palette, Says_When_Words_Are_Read_As_Bytes) {
    constexpr const char* Warning = "The 16-bit colour palette has no entry above 255; it is read as 8-bit";
    constexpr const char* Widened = "The 8-bit colour palette has entries above 255; it is read as 16-bit";
    const struct {
        const char* name;
        DICOM_Builder image;
        const char* warning;  // or none
    } cases[] = {
        {"words below 256", Palette_Image({2, 0, 16}, Tables, {5, 6}), Warning},
        {"segments below 256", Palette_Image({6, 0, 16}, Segments, {0, 1, 5, 1, 5, 200}), Warning},
        {"one word above", Palette_Image({2, 0, 16}, Tables, {5, 256}), nullptr},
        {"bytes", Palette_Image({4, 0, 8}, Tables, {0x0201, 0x0403}), nullptr},
        {"bytes in words", Palette_Image({2, 0, 8}, Tables, {5, 6}), nullptr},
        {"words said to be bytes", Palette_Image({2, 0, 8}, Tables, {5, 0x0600}), Widened},
    };
    for (const auto& [name, image, warning] : cases) {
        const Loaded loaded = Open(image);
        ASSERT_EQ(loaded.images.size(), 1U) << name << loaded.messages;
        EXPECT_EQ(pelm::Contains(loaded.messages, Warning), warning == Warning) << name << ": " << loaded.messages;
        EXPECT_EQ(pelm::Contains(loaded.messages, Widened), warning == Widened) << name << ": " << loaded.messages;
    }
    // What the warning names is what is shown: the high byte of each word.
    EXPECT_THAT(All_Pixels(Open(Palette_Image({2, 0, 8}, Tables, {5, 0x0600}))), testing::Contains(6 * 0x010101));
}

TEST(DICOM_Palette, Is_Kept_When_Asked_For) {
    const Scoped keep(Keep_Palette, true);
    const File_Builder file = Palette_Image({2, 0, 16}, Tables, {500, 600}).File(Syntax::Explicit_Big);
    const Image_Header ima = Image_Load_Memory(nullptr, file.bytes()).images.at(0);
    EXPECT_EQ(ima.g2.pix_type, Pixel_Type::Palette_16);
    EXPECT_THAT(Pixels(ima), ElementsAre(0, 1, 2, 3, 4, 300));
    EXPECT_EQ(ima.g2.palette_blu.samples<uint16_t>()[1], 600);
}

class DICOM_Encapsulated : public testing::Test {
protected:
    static constexpr Frame_Layout Layout{5, 4, 1, 16, 12, true};
    const Test_Frame first = Noisy_Frame(Layout, 6, 1);
    const Test_Frame second = Noisy_Frame(Layout, 6, 2);
    const Stream a = Encode_JPEG_Lossless(first);
    const Stream b = Encode_JPEG_Lossless(second);

    static Stream Head(const Stream& stream) { return {stream.begin(), stream.begin() + 20}; }
    static Stream Tail(const Stream& stream) { return {stream.begin() + 20, stream.end()}; }
    static DICOM_Builder Image(int frames = 2) { return DICOM_Header_For(Layout, frames); }

    std::vector<int> Both() const {
        std::vector<int> both = first.samples;
        both.insert(both.end(), second.samples.begin(), second.samples.end());
        return both;
    }
};

TEST_F(DICOM_Encapsulated, Frames_Are_Found_With_And_Without_A_Table) {
    const Stream rle = Encode_RLE(first);
    const struct {
        const char* name;
        std::string_view syntax;
        DICOM_Builder image;
    } cases[] = {
        {"one each", Syntax::JPEG_Lossless, Image().fragments({a, b})},
        {"several each", Syntax::JPEG_Lossless, Image().fragments({Head(a), Tail(a), {}, Head(b), Tail(b)})},
        {"table out of order", Syntax::JPEG_Lossless, Image().fragments({Head(a), Tail(a), b}, {2, 0})},
        {"more frames than stated", Syntax::JPEG_Lossless, Image().fragments({a, b, a})},
        {"only the table tells", Syntax::RLE, Image().fragments({Head(rle), Tail(rle), Encode_RLE(second)}, {0, 2})},
        {"syntax says native", Syntax::Explicit_Little, Image().fragments({a, b})},
    };
    for (const auto& [name, syntax, image] : cases) {
        EXPECT_EQ(All_Pixels(Open(image, syntax)), Both()) << name;
        EXPECT_EQ(All_Pixels(Open(With_Differing_Frames(image), syntax)), Both()) << name << " divided";
    }
}

TEST_F(DICOM_Encapsulated, Faulty_Framing_Is_Tolerated) {
    const auto pixels_of = [](const File_Builder& file) { return All_Pixels(Load(DICOM_Files(file))); };
    const File_Builder file = Image(1).fragments({a}).File(Syntax::JPEG_Lossless);
    const size_t padded = (a.size() + 1) / 2 * 2;
    const size_t end = file.size() - 8;
    const size_t item = end - padded - 8;
    const size_t table = item - 8;

    EXPECT_EQ(pixels_of(File_Builder(file).resize(end)), first.samples) << "no delimiter";
    EXPECT_EQ(pixels_of(File_Builder(file).resize(end).i32(item + 4, padded + 4)), first.samples) << "too long";
    EXPECT_EQ(pixels_of(File_Builder(file).resize(end).i32(table - 4, end - table)), first.samples) << "with a length";
    EXPECT_EQ(pixels_of(File_Builder(file).resize(table).raw(table, file.bytes().from(item).span())), first.samples)
        << "no table";
    EXPECT_EQ(pixels_of(Image(1).raw(Pixel_Data, VR::OB, a).File(Syntax::JPEG_Lossless)), first.samples) << "no items";
}

TEST_F(DICOM_Encapsulated, Stored_Bits_May_Lie_High_In_Their_Word) {
    Test_Frame high{{5, 4, 1, 16, 16, true}};
    for (const int sample : first.samples) high.samples.push_back(sample * 16);
    const auto pixels_of = [](const Stream& stream, std::string_view syntax) {
        return All_Pixels(Open(Image(1).us(High_Bit, 15).fragments({stream}), syntax));
    };
    EXPECT_EQ(pixels_of(Encode_RLE(high), Syntax::RLE), first.samples);
    EXPECT_EQ(pixels_of(Encode_JPEG_Lossless(high), Syntax::JPEG_Lossless), first.samples);
    EXPECT_EQ(pixels_of(a, Syntax::JPEG_Lossless), first.samples) << "only the stored bits are coded";
}

TEST_F(DICOM_Encapsulated, Missing_Frames_Are_A_Refusal) {
    const Loaded loaded = Open(Image(3).fragments({a, b}), Syntax::JPEG_Lossless);
    EXPECT_THAT(loaded.messages, HasSubstr("holds only 2 of 3 frames"));
    EXPECT_EQ(loaded.images.size(), 0U);
}

TEST(DICOM_Compressed, High_Throughput_JPEG_2000_Goes_To_The_JPEG_2000_Decoder) {
    const Test_Frame frame = Noisy_Frame({5, 4, 1, 16, 12}, 6);
    for (const std::string_view syntax : {"1.2.840.10008.1.2.4.201", "1.2.840.10008.1.2.4.203"}) {
        const Loaded loaded = Open(DICOM_Header_For(frame.layout, 1).fragments({Encode_JPEG_2000(frame)}), syntax);
        EXPECT_EQ(All_Pixels(loaded), frame.samples) << syntax << loaded.messages;
    }
    for (const Written_Stream& written : {High_Throughput_Streams()[0], High_Throughput_Streams()[1]}) {
        const Loaded loaded =
            Open(DICOM_Header_For(written.frame.layout, 1).fragments({written.stream}), Syntax::HTJ2K_Lossless);
        EXPECT_EQ(All_Pixels(loaded), written.frame.samples) << written.name << loaded.messages;
    }
}

TEST(DICOM_Compressed, A_Sample_Width_Out_Of_Its_Bounds_Is_Refused_Before_Memory_Is_Sized_From_It) {
    const Scoped limit(Allocation_Limit, 1 << 20);
    const Frame_Layout layout{48, 48, 1, 16, 12};
    const std::vector<Stream> frames(3, Encode_JPEG_LS(Noisy_Frame(layout, 6)));
    const Loaded loaded = Open(DICOM_Header_For(layout, 3).bits(65528, 12).fragments(frames), Syntax::JPEG_LS);
    EXPECT_THAT(loaded.messages, HasSubstr("48x48x1 samples of 65528 bits"));
    EXPECT_THAT(loaded.messages, Not(HasSubstr("memory")));
    EXPECT_EQ(loaded.images.size(), 0U);
}

TEST(DICOM_Compressed, Retired_Colours_Are_Not_Shown_As_RGB) {
    const Stream frame = Encode_RLE(Noisy_Frame({2, 1, 3}, 4));
    const Loaded loaded = Open(DICOM_Colour("HSV", 2, 1).fragments({frame}), Syntax::RLE);
    EXPECT_THAT(loaded.messages, HasSubstr("HSV is not supported"));
    EXPECT_EQ(loaded.images.size(), 0U);
}

TEST(DICOM_Private, PMSCT_Pixels_Are_Decoded) {
    for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Little}) {
        const Loaded loaded = Open(DICOM_Elscint("PMSCT_RLE1"), syntax);
        ASSERT_THAT(All_Pixels(loaded), ElementsAre(1000, 1001, 1002));
        EXPECT_EQ(loaded.images[0].format, Format_Code::Philips_PMSCT);
    }
}

}  // namespace
}  // namespace pelm::test
