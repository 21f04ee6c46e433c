#include "image/pixel_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <type_traits>
#include <vector>

#include "image/pixels.h"
#include "image/range.h"
#include "image/records.h"

namespace pelm::test {
namespace {

/// The low `bits` of `pattern` as a number of that width, in plain arithmetic.
int64_t By_Hand(uint64_t pattern, int bits, bool is_signed) {
    const uint64_t low = pattern & ((uint64_t{1} << bits) - 1);
    const uint64_t half = uint64_t{1} << (bits - 1);
    return static_cast<int64_t>(low) - (is_signed && low >= half ? static_cast<int64_t>(2 * half) : 0);
}

template <class Word>
void Expect_Every_Bits_Stored(const std::vector<uint64_t>& patterns) {
    using Bits = std::make_unsigned_t<Word>;
    constexpr int Width = std::numeric_limits<Bits>::digits;
    for (int bits = 1; bits <= Width; ++bits) {
        for (const bool is_signed : {false, true}) {
            const Bits mask = Low_Bits<Word>(bits);
            const Bits sign = is_signed ? Sign_Bit<Word>(bits) : 0;
            for (const uint64_t pattern : patterns) {
                const auto stored = static_cast<Word>(static_cast<Bits>(pattern));
                // Equal modulo the word, which is equal where the value fits it.
                ASSERT_EQ(static_cast<Bits>(Sign_Extended(stored, mask, sign)),
                          static_cast<Bits>(By_Hand(pattern, bits, is_signed)))
                    << Width << "-bit word, " << bits << " bits stored, signed " << is_signed << ", pattern "
                    << pattern;
            }
        }
    }
}

std::vector<uint64_t> Every_Pattern(uint64_t count) {
    std::vector<uint64_t> patterns(count);
    std::iota(patterns.begin(), patterns.end(), uint64_t{0});
    return patterns;
}

TEST(Sign_Extended, Every_Word_Bits_Stored_And_Sign) {
    Expect_Every_Bits_Stored<uint8_t>(Every_Pattern(1 << 8));
    Expect_Every_Bits_Stored<int8_t>(Every_Pattern(1 << 8));
    Expect_Every_Bits_Stored<uint16_t>(Every_Pattern(1 << 16));
    Expect_Every_Bits_Stored<int16_t>(Every_Pattern(1 << 16));

    // Beside every bit, where a sign or a mask would go wrong, and bits above those stored.
    std::vector<uint64_t> edges = {0xFFFFFFFF, 0xAAAAAAAA, 0x55555555, 0x80000001};
    for (int bit = 0; bit < 32; ++bit) {
        const uint64_t power = uint64_t{1} << bit;
        for (const uint64_t pattern : {power - 1, power, power + 1, power | 0xF0F00000, (power - 1) | 0x80000000}) {
            edges.push_back(pattern & UINT32_MAX);
        }
    }
    Expect_Every_Bits_Stored<uint32_t>(edges);
    Expect_Every_Bits_Stored<int32_t>(edges);
}

/// Every single bit, all ones, alternating bits, and junk above and below a field of stored bits.
std::vector<uint32_t> Long_Cells() {
    std::vector<uint32_t> cells = {0, 0xFFFFFFFF, 0xAAAAAAAA, 0x55555555, 0x80000001, 0xF0F0F0F0, 0x12345678};
    for (int bit = 0; bit < 32; ++bit) cells.push_back(uint32_t{1} << bit);
    return cells;
}

/// The value of a 32-bit cell worked out by hand: the `bits` below and at the high bit, as a number of that width.
int64_t Long_Value(uint32_t cell, int high_bit, int bits, bool is_signed) {
    const int low = high_bit + 1 - bits;
    const uint64_t field = (uint64_t{cell} >> low) & ((uint64_t{1} << bits) - 1);
    const bool negative = is_signed && (field >> (bits - 1)) != 0;
    return static_cast<int64_t>(field) - (negative ? int64_t{1} << bits : 0);
}

uint32_t Exchanged_By_Hand(uint32_t cell) {
    return cell >> 24 | (cell >> 8 & 0xFF00) | (cell << 8 & 0xFF0000) | cell << 24;
}

/// The values that `Visit_Words` gives for the buffer read in the other byte order.
template <class Word>
std::vector<int64_t> Swapped_Words(const Image_Header& ima) {
    std::vector<int64_t> values(Image_Pixel_Count(ima));
    Visit_Words<Word, true>(ima, [&](auto view) {
        for (size_t index = 0; index < values.size(); ++index) values[index] = view[index];
    });
    return values;
}

// Stored cells in 32-bit words keep their bits from the high bit down, sign-extended for signed data, in both byte
// orders; unsigned ones come out halved, with their stored values behind them, and the range is of those values.
TEST(Visit_Pixels, Long_Words_Keep_Only_Their_Stored_Bits) {
    const std::vector<uint32_t> cells = Long_Cells();
    for (const Pixel_Type type : {Pixel_Type::Int32, Pixel_Type::UInt32}) {
        const bool is_signed = type == Pixel_Type::Int32;
        Image_Header ima = Record_Of(type, cells);
        for (int bits = 1; bits <= 32; ++bits) {
            // At the bottom of the word, at its top and half way.
            for (const int high_bit : {bits - 1, 31, bits - 1 + (32 - bits) / 2}) {
                SCOPED_TRACE(testing::Message()
                             << "signed " << is_signed << ", " << bits << " bits, high bit " << high_bit);
                ima.g2.pix_size = static_cast<uint16_t>(bits);
                ima.g2.high_bit = static_cast<uint8_t>(high_bit);
                std::vector<int64_t> values(cells.size());
                std::vector<int64_t> swapped(cells.size());
                for (size_t index = 0; index < cells.size(); ++index) {
                    values[index] = Long_Value(cells[index], high_bit, bits, is_signed);
                    swapped[index] = Long_Value(Exchanged_By_Hand(cells[index]), high_bit, bits, is_signed);
                }
                std::vector<int64_t> pixels(values);
                if (!is_signed) {
                    for (int64_t& value : pixels) value /= 2;
                }
                const std::vector<int32_t> read = Values_Of(ima);
                ASSERT_EQ(std::vector<int64_t>(read.begin(), read.end()), pixels);
                if (is_signed) {
                    ASSERT_EQ(Swapped_Words<int32_t>(ima), swapped);
                } else {
                    ASSERT_EQ(Swapped_Words<uint32_t>(ima), swapped);
                    const auto stored = Unhalved_View(ima);
                    ASSERT_TRUE(stored);
                    for (size_t index = 0; index < cells.size(); ++index) ASSERT_EQ((*stored)[index], values[index]);
                    const auto [least, most] = std::ranges::minmax(values);
                    ASSERT_EQ(Image_Stored_Range(ima),
                              std::pair(static_cast<uint32_t>(least), static_cast<uint32_t>(most)));
                }
                const auto [least, most] = std::ranges::minmax(pixels);
                const Pixel_Range range = Image_Scan_Range(ima);
                const std::pair<int64_t, int64_t> found{range.min, range.max};
                ASSERT_EQ(found, std::pair(least, most));
            }
        }
    }
}

// Padding is matched before masking and stands as stored; `No_Fill` marks none, though a 32-bit word could hold it.
TEST(Visit_Pixels, Long_Padding_Stands_As_Stored) {
    const struct {
        int32_t fill;
        int32_t cell;
        int32_t value;
    } cases[] = {
        {0x00010000, 0x00010000, 0x00010000}, {-65536, -65536, -65536},    {-3024, -3024, -3024},
        {-3024, 0x1234F430, -3024},           {0x00010000, 0x00020000, 0}, {No_Fill, No_Fill, -1},
    };
    for (const auto& c : cases) {
        Image_Header ima = Record_Of<int32_t>(Pixel_Type::Int32, {c.cell});
        ima.g2.pix_size = 16;
        ima.g2.high_bit = 15;
        ima.g2.pix_fill = c.fill;
        EXPECT_EQ(Image_Get_Pixel(ima, 0, 0), c.value) << std::hex << c.cell;
    }
}

}  // namespace
}  // namespace pelm::test
