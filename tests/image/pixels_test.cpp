#include "image/pixels.h"

#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <numeric>
#include <random>
#include <ranges>

#include "image/pixel_view.h"
#include "image/range.h"
#include "image/records.h"

namespace pelm::test {
namespace {

using enum Pixel_Type_Code;
using testing::ElementsAre;

TEST(Pixels, Words_Keep_Only_Their_Stored_Bits) {
    const struct {
        Pixel_Type type;
        uint8_t high_bit;
        uint16_t size;
        uint16_t word;
        int32_t fill;
        int32_t value;
    } cases[] = {
        {UInt16, 11, 12, 0xF123, No_Fill, 0x123}, {UInt16, 15, 12, 0x1230, No_Fill, 0x123},
        {Int16, 11, 12, 0x0800, No_Fill, -2048},  {Int16, 11, 12, 0xF7FF, No_Fill, 2047},
        {Int16, 13, 12, 0x3FFC, No_Fill, -1},     {UInt16, 11, 12, 0xF830, 0xF830, 0xF830},
        {Int16, 11, 12, 0x8000, -32768, -32768},  {UInt16, 11, 12, 0xF830, -2000, 0x830},
        {UInt16, 7, 12, 0x0FFF, No_Fill, 0xFF},   {Int16, 200, 0, 0x1234, No_Fill, 0},
    };
    for (const auto& c : cases) {
        Image_Header ima = Record_Of<uint16_t>(c.type, {c.word});
        ima.g2.high_bit = c.high_bit;
        ima.g2.pix_size = c.size;
        ima.g2.pix_fill = c.fill;
        EXPECT_EQ(Image_Get_Pixel(ima, 0, 0), c.value) << std::hex << c.word;
    }
}

/// A stored word read step by step: the bits above the high bit shifted out and back in, logically for unsigned words
/// and arithmetically for signed ones, then the unused low bits shifted away.
int32_t Plain_Word_Value(Pixel_Type type, uint16_t stored, int high_bit, int size, int32_t fill) {
    if (fill == (type == Int16 ? static_cast<int16_t>(stored) : stored)) return fill;
    const int top = 15 - high_bit;
    const int low = std::max(high_bit + 1 - size, 0);
    const auto raised = static_cast<uint16_t>(stored << top);
    if (type == UInt16) return (raised >> top) >> low;
    return (static_cast<int16_t>(raised) >> top) >> low;
}

/// The values that the view of the other byte order gives, in the record's own sign.
std::vector<int32_t> Swapped_Values_Of(const Image_Header& ima) {
    std::vector<int32_t> values(Image_Pixel_Count(ima));
    const auto read = [&](auto view) {
        for (size_t index = 0; index < values.size(); ++index) values[index] = view[index];
    };
    ima.g2.pix_type == Int16 ? Visit_Words<int16_t, true>(ima, read) : Visit_Words<uint16_t, true>(ima, read);
    return values;
}

// Either byte order of every word.
TEST(Pixels, Every_Word_In_Every_Layout_Reads_As_Its_Stored_Bits) {
    std::vector<uint16_t> all(1 << 16);
    std::iota(all.begin(), all.end(), 0);
    const int32_t fills[] = {No_Fill, 0, -1, 0xF830, -32768};
    int layout = 0;
    for (const Pixel_Type type : {UInt16, Int16}) {
        Image_Header ima = Record_Of(type, all, 2);
        for (int high_bit = 0; high_bit <= 15; ++high_bit) {
            // Every layout that the high bit allows, and two with more bits stored than it leaves room for.
            for (const int size : std::views::iota(1, high_bit + 4)) {
                const int32_t fill = fills[layout++ % std::size(fills)];
                ima.g2.high_bit = static_cast<uint8_t>(high_bit);
                ima.g2.pix_size = static_cast<uint16_t>(size);
                ima.g2.pix_fill = fill;
                const std::vector<int32_t> values = Values_Of(ima);
                const std::vector<int32_t> swapped = Swapped_Values_Of(ima);
                for (const uint16_t word : all) {
                    ASSERT_EQ(values[word], Plain_Word_Value(type, word, high_bit, size, fill))
                        << +To_Number(type) << " high bit " << high_bit << " size " << size << std::hex << " word "
                        << word;
                    const auto exchanged = static_cast<uint16_t>(word << 8 | word >> 8);
                    ASSERT_EQ(swapped[word], Plain_Word_Value(type, exchanged, high_bit, size, fill))
                        << +To_Number(type) << " high bit " << high_bit << " size " << size << std::hex
                        << " swapped word " << word;
                }
            }
        }
    }
}

/// The conversion written with branches.
int32_t Plain_Saturate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 0x1p31F) return INT32_MAX;
    if (value <= -0x1p31F) return INT32_MIN;
    return static_cast<int32_t>(value);
}

TEST(Pixels, Float_Lanes_Saturate_As_Plain_Conversions_Do) {
    std::vector<float> values{0.F,
                              -0.F,
                              0.5F,
                              -0.99F,
                              1e-45F,
                              -1e-45F,
                              1e-40F,
                              0x1p31F,
                              -0x1p31F,
                              std::nextafter(0x1p31F, 0.F),
                              std::nextafter(-0x1p31F, 0.F),
                              2147483520.F,
                              INFINITY,
                              -INFINITY,
                              NAN,
                              -NAN,
                              std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::lowest(),
                              std::numeric_limits<float>::signaling_NaN()};
    std::mt19937 random(7);
    for (int count = 0; count < 1'000'000; ++count)
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));
    for (int exponent = 0; exponent <= 40; ++exponent) {
        for (const float near : {std::ldexp(1.F, exponent), -std::ldexp(1.F, exponent)}) {
            values.insert(values.end(), {near, std::nextafter(near, 0.F), std::nextafter(near, 2 * near)});
        }
    }
    for (const float value : values) {
        ASSERT_EQ(Saturate_Lane(value), Plain_Saturate(value)) << std::hexfloat << value;
    }
}

TEST(Pixels, Every_Type_Reads_Its_Own_Bytes) {
    const std::vector<uint8_t> bytes{0xF1, 0x82, 3, 0x84, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::pair<Pixel_Type, uint32_t> cases[] = {
        {UInt8, 0xF1},        {Int8, 0xFFFFFFF1},       {Palette_8, 0xF1},
        {Palette_16, 0x82F1}, {UInt32, 0x840382F1 / 2}, {Int32, 0x840382F1},
        {RGB_8, 0xFF0382F1},  {RGB_16, 0xFF068482},     {RGB_32, 0xFF0C0884},
        {RGBA_8, 0x840382F1}, {RGBA_16, 0x08068482},    {RGBA_32, 0x100C0884}};
    for (const auto& [type, value] : cases) {
        std::vector<uint8_t> two_pixels(Bytes_Per_Pixel(type));
        two_pixels.insert(two_pixels.end(), bytes.begin(), bytes.begin() + Bytes_Per_Pixel(type));
        Image_Header ima = Record_Of(type, two_pixels);
        const auto bits = static_cast<uint16_t>(8 * Bytes_Per_Pixel(type));  // every bit of the sample is stored
        Image_Set_Bits(ima, bits, bits, false);
        EXPECT_EQ(Image_Get_Pixel(ima, 1, 0), static_cast<int32_t>(value)) << +To_Number(type);
    }
}

TEST(Pixels, Floats_Are_Mapped_In_Their_Byte_Order_And_Clamped) {
    const auto mapped = [](Image_Header ima, Byte_Order order) {
        ima.g2.pix_swap = order;
        ima.g2.float_offset = 0.5;
        ima.g2.float_scale = 100;
        return Values_Of(ima);
    };
    EXPECT_THAT(mapped(Record_Of<float>(Float, {2.5, NAN, 1e30, -INFINITY, 0.485}), Byte_Order::Little),
                ElementsAre(200, 0, INT32_MAX, INT32_MIN, -1));
    EXPECT_THAT(mapped(Record_Of<uint8_t>(Float, {0x40, 0x20, 0, 0}), Byte_Order::Big), ElementsAre(200));
    EXPECT_THAT(mapped(Record_Of<uint8_t>(Float_IBM, {0x41, 0x28, 0, 0}), Byte_Order::Big), ElementsAre(200));
    EXPECT_THAT(mapped(Record_Of<uint8_t>(Float_VAX, {0x20, 0x41, 0, 0}), Byte_Order::Little), ElementsAre(200));
    EXPECT_THAT(mapped(Record_Of<double>(Double, {2.5, 1e300}), Byte_Order::Little), ElementsAre(200, INT32_MAX));
}

TEST(Pixels, Coordinates_Reach_The_Whole_Image_And_Nothing_Else) {
    Image_Header ima = Record_Of(UInt8, std::vector<uint8_t>(40000 * 8), 8);
    ima.y = ima.z = ima.t = 2;
    ima.g2.pix_fill = -7;
    ASSERT_TRUE(Image_Set_Pixel(ima, 39999, 0, 1, 1, 0x1234));
    EXPECT_EQ(ima.data.samples()[39999 + 40000 * 6], 0x34);
    EXPECT_EQ(Image_Get_Pixel(ima, 39999, 0, 1, 1), 0x34);
    EXPECT_EQ(Image_Get_Pixel(ima, -1, 1), -7);
    EXPECT_EQ(Image_Get_Pixel(ima, 40000, 0), -7);
    EXPECT_FALSE(Image_Set_Pixel(ima, 0, 0, 2, 0, 1));

    std::vector<int32_t> last(2);
    Image_Get_Pixels(ima, Image_Pixel_Count(ima) - 1, last);
    EXPECT_THAT(last, ElementsAre(0, -7));

    ima.t = 3;
    EXPECT_EQ(Image_Get_Pixel(ima, 0, 0, 0, 2), -7) << "the buffer is too short";
    EXPECT_FALSE(Image_Set_Pixel(ima, 0, 0, 0, 2, 1));
    ima.data = {};
    EXPECT_EQ(Image_Get_Pixel(ima, -1, 0), 0);
    EXPECT_EQ(Image_Pixel_Sum(ima), 0U);
}

TEST(Pixels, Whole_Image_Passes_Agree_With_Single_Pixels) {
    std::mt19937 random(1);
    std::vector<uint16_t> words(2 * 40003);
    for (uint16_t& word : words) word = static_cast<uint16_t>(random() % 5 ? random() : 0);
    for (const Pixel_Type type : {UInt16, Int16, UInt32, Int32}) {
        for (const auto& [high_bit, size] : {std::pair{15, 16}, {11, 12}, {13, 10}}) {
            for (const int32_t fill : {No_Fill, 0, -2048, 4095}) {
                Image_Header ima = Record_Of(type, words, 2);
                ima.g2.high_bit = static_cast<uint8_t>(high_bit);
                ima.g2.pix_size = static_cast<uint16_t>(size);
                ima.g2.pix_fill = fill;
                uint32_t sum = 0;
                std::pair range{INT32_MAX, INT32_MIN};
                for (int at = 0; at < 2 * ima.x; ++at) {
                    const int32_t value = Image_Get_Pixel(ima, at / 2, at % 2);
                    sum += static_cast<uint32_t>(value);
                    if (value != fill) range = {std::min(range.first, value), std::max(range.second, value)};
                }
                Set_Range_Of_Pixels(ima);
                ASSERT_EQ(Range_Of(ima), range) << +To_Number(type) << ' ' << high_bit << ' ' << fill;
                ASSERT_EQ(Image_Pixel_Sum(ima), sum);
            }
        }
    }
}

TEST(Pixels, Writing_Leaves_Neighbours_And_Copies_Alone) {
    Image_Header ima = Record_Of(RGB_8, std::vector<uint8_t>(9, 9));
    const Image_Header copy = ima;
    ASSERT_TRUE(Image_Set_Pixel(ima, 1, 0, 0, 0, 0x04030201));
    EXPECT_THAT(Samples_Of(ima.data), ElementsAre(9, 9, 9, 1, 2, 3, 9, 9, 9));
    EXPECT_THAT(Samples_Of(copy.data), testing::Each(9));
    EXPECT_THAT(Image_Pixel_Address(ima, ima.data.writable(), 3, 1, 0).data(), ima.data.samples().data() + 3);

    EXPECT_FALSE(Image_Set_Overlay(ima, 2, 0, 0, 0, 5));
    ima.data_aux = Buffer(3);
    ASSERT_TRUE(Image_Set_Overlay(ima, 2, 0, 0, 0, 5));
    EXPECT_EQ(Image_Get_Overlay(ima, 2, 0), 5);
    EXPECT_EQ(ima.image_flags, Image_Flag::Overlay_Written);
}

TEST(Pixels, Rescale_Takes_The_Grey_Of_A_Colour) {
    EXPECT_FLOAT_EQ(Image_Pixel_Rescale(100, UInt16, -1024, 2), -824);
    EXPECT_EQ(Image_Pixel_Rescale(0, Int16, 0, 1), 0.000001F);
    EXPECT_FLOAT_EQ(Image_Pixel_Rescale(static_cast<int32_t>(0xFF1E140A), RGB_8, 0, 1), 18);
    EXPECT_FLOAT_EQ(Image_Pixel_Rescale(0x1234, Palette_8, 0, 1), 0x34);
}

}  // namespace
}  // namespace pelm::test
