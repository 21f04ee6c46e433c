#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/pixel_view.h"
#include "image/pixels.h"
#include "image/reader.h"
#include "image/records.h"
#include "image/reformat.h"
#include "support/dicom_builder.h"
#include "support/formats/dicom_files.h"
#include "support/formats/file_set.h"
#include "support/streams.h"

namespace pelm::test {
namespace {

/// Every bit of the word alone, all of them, and cells with junk above and below a field of stored bits.
std::vector<uint32_t> Cells() {
    std::vector<uint32_t> cells = {0, 0xFFFFFFFF, 0xAAAAAAAA, 0x55555555, 0x80000001, 0xF0F0F0F0, 0x12345678};
    for (int bit = 0; bit < 32; ++bit) cells.push_back(uint32_t{1} << bit);
    return cells;
}

/// The `bits` of a cell below and at its high bit, as a number of that width in the header's sign.
int64_t Value_Of(uint32_t cell, int high_bit, int bits, bool is_signed) {
    const uint64_t field = (uint64_t{cell} >> (high_bit + 1 - bits)) & ((uint64_t{1} << bits) - 1);
    const bool negative = is_signed && (field >> (bits - 1)) != 0;
    return static_cast<int64_t>(field) - (negative ? int64_t{1} << bits : 0);
}

/// The cells as the file stores them, in the byte order of its syntax.
DICOM_Builder::Byte_Run Cell_Bytes(const std::vector<uint32_t>& cells, bool big_endian) {
    DICOM_Builder::Byte_Run bytes;
    for (const uint32_t cell : cells) {
        for (int byte = 0; byte < 4; ++byte)
            bytes.push_back(static_cast<uint8_t>(cell >> 8 * (big_endian ? 3 - byte : byte)));
    }
    return bytes;
}

/// `Big_In_Words` is big-endian pixel data of VR OW, whose 16-bit words each hold the half of a cell in the file's
/// order, the low half first, as other readers write and read them.
enum class Encoding { Little, Big, Big_In_Words, RLE };

// Cells in 32-bit words keep only their bits from the high bit down, sign-extended for signed data, whether their
// field lies low or high in the word, native in either byte order, in bytes or in words, or run-length encoded.
TEST(Long_Cells, Keep_Only_Their_Stored_Bits_In_Every_Encoding) {
    const std::vector<uint32_t> cells = Cells();
    constexpr int Columns = 13;
    const int rows = static_cast<int>(cells.size()) / Columns;
    ASSERT_EQ(Columns * rows, std::ssize(cells));
    const std::vector<int> cell_ints(cells.begin(), cells.end());
    for (const Encoding encoding : {Encoding::Little, Encoding::Big, Encoding::Big_In_Words, Encoding::RLE}) {
        for (const int bits : {1, 2, 3, 4, 5, 6, 7, 8, 12, 15, 16, 17, 24, 31, 32}) {
            for (const int high_bit : {bits - 1, 31}) {
                if (bits == 32 && high_bit != 31) continue;
                for (const bool is_signed : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(encoding) << ", " << bits
                                                    << " bits, high bit " << high_bit << ", signed " << is_signed);
                    DICOM_Builder image =
                        DICOM_Header(Columns, rows).bits(32, bits, is_signed).us(0x00280102, high_bit);
                    std::string_view syntax = Syntax::Explicit_Little;
                    if (encoding == Encoding::RLE) {
                        syntax = Syntax::RLE;
                        const Frame_Layout layout{Columns, static_cast<uint16_t>(rows), 1, 32, 32, false};
                        image.fragments({Encode_RLE(Test_Frame{layout, cell_ints})});
                    } else if (encoding == Encoding::Big_In_Words) {
                        syntax = Syntax::Explicit_Big;
                        image.raw(0x7FE00010, VR::OW, Cell_Bytes(cells, false));  // the builder orders each word
                    } else {
                        if (encoding == Encoding::Big) syntax = Syntax::Explicit_Big;
                        image.raw(0x7FE00010, VR::OB, Cell_Bytes(cells, encoding == Encoding::Big));
                    }
                    const Loaded loaded = Load(DICOM_Files(image.File(syntax)));
                    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                    const Image_Header& ima = loaded.images[0];

                    std::vector<int64_t> values;
                    for (const uint32_t cell : cells) values.push_back(Value_Of(cell, high_bit, bits, is_signed));
                    std::vector<int> pixels;
                    for (const int64_t value : values)
                        pixels.push_back(static_cast<int>(is_signed ? value : value / 2));
                    EXPECT_EQ(Pixels(ima), pixels);
                    const auto [least, most] = std::ranges::minmax(pixels);
                    EXPECT_EQ(ima.g2.pix_min, least);
                    EXPECT_EQ(ima.g2.pix_max, most);
                    if (!is_signed) {
                        const auto [lowest, highest] = std::ranges::minmax(values);
                        EXPECT_EQ(Image_Stored_Range(ima),
                                  std::pair(static_cast<uint32_t>(lowest), static_cast<uint32_t>(highest)));
                    }
                }
            }
        }
    }
}

// What a decoder wrote into 32-bit words is a value, not a field of bits: the high bit rises to hold it.
TEST(Long_Cells, Decoded_Values_Stand_As_Written) {
    const struct {
        Pixel_Type type;
        int32_t low;
        int32_t high;
        std::pair<int, int> pixels;
    } cases[] = {
        {Pixel_Type::Int32, -100000, 70000, {-100000, 70000}},
        {Pixel_Type::Int32, -1, 65536, {-1, 65536}},
        {Pixel_Type::UInt32, 0, 0x00FFFFFF, {0, 0x007FFFFF}},
        {Pixel_Type::Int32, -32768, 32767, {-32768, 32767}},  // fits: nothing to hold
    };
    for (const auto& c : cases) {
        Image_Header ima = Record_Of<int32_t>(c.type, {c.low, c.high});
        Image_Set_Bits(ima, 32, 16, c.type == Pixel_Type::Int32);
        ima.g2.pix_origin = Pixel_Origin::Decoded;
        Image_Hold_Decoded_Values(nullptr, ima);
        EXPECT_EQ(std::pair(Image_Get_Pixel(ima, 0, 0), Image_Get_Pixel(ima, 1, 0)), c.pixels) << c.high;
    }
}

}  // namespace
}  // namespace pelm::test
