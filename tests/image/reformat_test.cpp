#include "image/reformat.h"

#include <gmock/gmock.h>

#include "image/records.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using Byte_List = std::vector<uint8_t>;

struct Layout {
    uint16_t x = 1;
    uint16_t z = 1;
    uint16_t bits = 8;
    uint8_t samples = 1;
    int32_t gap = 0;
    Byte_Order swap{};
    Pixel_Kind kind{};
    Pixel_Type type{};
    bool is_signed = false;

    Image_Header Record() const {
        Image_Header ima;
        ima.x = x;
        ima.y = 1;
        ima.z = z;
        ima.frame_gap = gap;
        Image_Set_Bits(ima, bits, bits, is_signed);
        ima.g2.pix_plane = samples;
        ima.g2.pix_swap = swap;
        ima.g2.pix_kind = kind;
        ima.g2.pix_type = type;
        return ima;
    }
};

TEST(Reformat, Gives_Whole_Interleaved_Samples_In_Machine_Order) {
    constexpr auto Big = Byte_Order::Big;
    constexpr auto Planar = Pixel_Kind::Planar;
    const struct {
        const char* what;
        Layout layout;
        Byte_List raw;
        Byte_List pixels;
    } cases[] = {
        {"gaps", {.x = 2, .z = 2, .gap = 1}, {9, 1, 2, 9, 3, 4}, {1, 2, 3, 4}},
        {"floats lose only their gaps",
         {.z = 2, .bits = 32, .gap = 1, .swap = Big, .type = Pixel_Type::Float},
         {9, 1, 2, 3, 4, 9, 5, 6, 7, 8},
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"palette", {.bits = 16, .gap = 1, .swap = Big, .type = Pixel_Type::Palette_16}, {9, 1, 2}, {1, 2}},
        {"1 bit", {.x = 9, .bits = 1}, {0xB4, 1}, {0, 0, 1, 0, 1, 1, 0, 1, 1}},
        {"2 bits", {.x = 4, .bits = 2}, {0xB4}, {2, 3, 1, 0}},
        {"frames that share a byte", {.x = 3, .z = 2, .bits = 4}, {0x12, 0x34, 0x56}, {1, 2, 3, 4, 5, 6}},
        {"frames that start on a byte",
         {.x = 3, .z = 2, .bits = 4, .gap = 1},
         {9, 0x12, 0x3F, 9, 0x45, 0x6F},
         {1, 2, 3, 4, 5, 6}},
        {"12 bits are not swapped", {.x = 2, .bits = 12, .swap = Big}, {0x12, 0x31, 0x24}, {0x23, 1, 0x24, 1}},
        {"16 bits", {.bits = 16, .swap = Byte_Order::Swapped_Bytes}, {1, 2}, {2, 1}},
        {"32 bits", {.bits = 32, .swap = Big}, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"planes", {.x = 2, .samples = 3, .kind = Planar}, {1, 2, 3, 4, 5, 6}, {1, 3, 5, 2, 4, 6}},
        {"16-bit big-endian planes",
         {.x = 2, .bits = 16, .samples = 3, .swap = Big, .kind = Planar},
         {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0},
         {0, 1, 0, 3, 0, 5, 0, 2, 0, 4, 0, 6}},
        {"ABGR", {.samples = 4, .swap = Big}, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"BGRA", {.samples = 4, .swap = Byte_Order::Reversed_Words}, {1, 2, 3, 4}, {3, 2, 1, 4}},
        {"no alpha", {.x = 2, .samples = 4}, {1, 2, 3, 0, 4, 5, 6, 0}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"some alpha", {.x = 2, .samples = 4}, {1, 2, 3, 0, 4, 5, 6, 1}, {1, 2, 3, 0, 4, 5, 6, 1}},
    };
    const Message_Log log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Image_Header ima = c.layout.Record();
        const Buffer raw = Buffer_Of(c.raw);
        EXPECT_EQ(Image_Raw_Size(ima), std::ssize(c.raw));
        EXPECT_FALSE(Image_Attach_Pixels({}, ima, raw.slice(0, raw.size() - 1)));
        ASSERT_TRUE(Image_Attach_Pixels({}, ima, raw));
        EXPECT_EQ(Samples_Of(ima.data), c.pixels);
        EXPECT_EQ(Samples_Of(raw), c.raw);
        EXPECT_EQ(ima.g2.pix_store % 8, 0);
        EXPECT_EQ(ima.g2.pix_kind, Pixel_Kind::Interleaved);
    }
}

TEST(Reformat, The_Four_Nibble_Orders) {
    EXPECT_THAT(Image_Unpack_12_A(0x34, 0x12, 0xAB), ElementsAre(0x143, 0xBA2));
    EXPECT_THAT(Image_Unpack_12_B(0x34, 0x12, 0xAB), ElementsAre(0x234, 0xAB1));
    EXPECT_THAT(Image_Unpack_12_C(0x34, 0x12, 0xAB), ElementsAre(0x341, 0x2AB));
    EXPECT_THAT(Image_Unpack_12_D(0x34, 0x12, 0xAB), ElementsAre(0x432, 0x1BA));
}

TEST(Reformat, Finds_The_Nibble_Order_Of_A_Smooth_Signed_Image) {
    std::vector<int16_t> values(201);
    for (size_t k = 0; k < values.size(); ++k) values[k] = static_cast<int16_t>(7 * k - 700);
    for (const bool low_first : {true, false}) {
        Byte_List raw;
        for (size_t k = 0; k < values.size(); k += 2) {
            const int a = values[k] & 0xFFF;
            const int b = k + 1 < values.size() ? values[k + 1] & 0xFFF : 0;
            const int group = low_first ? b << 12 | a : a << 12 | b;
            for (int byte = 0; byte < 3; ++byte) raw.push_back(group >> 8 * (low_first ? byte : 2 - byte) & 0xFF);
        }
        raw.pop_back();
        Image_Header ima = Layout{.x = 201, .bits = 12, .is_signed = true}.Record();
        ASSERT_TRUE(Image_Attach_Pixels({}, ima, Buffer_Of(raw)));
        EXPECT_EQ(Samples_Of<int16_t>(ima.data), values);
    }
}

TEST(Reformat, A_Tie_Between_Other_Nibble_Orders_Goes_To_The_Last) {
    // B and C both give a jump of 15, A and D one of 240.
    Image_Header ima = Layout{.x = 2, .bits = 12}.Record();
    ASSERT_TRUE(Image_Attach_Pixels({}, ima, Buffer_Of(Byte_List{0x01, 0x00, 0x01})));
    EXPECT_THAT(Samples_Of<uint16_t>(ima.data), ElementsAre(0x100, 0x010));
}

TEST(Reformat, Refuses_What_It_Cannot_Lay_Out) {
    const Message_Log log;
    Image_Header ima = Layout{.bits = 10}.Record();
    ima.name = "scan";
    EXPECT_FALSE(Image_Read_Process({}, ima, Buffer(2)));
    EXPECT_THAT(log.Text(), HasSubstr("unsupported \"pixel store\" value (=10) !\n    \t\t file: scan"));

    ima = Layout{.gap = -1}.Record();
    EXPECT_FALSE(Image_Read_Process({}, ima, Buffer(2)));

    ima = Layout{.bits = 16}.Record();
    ima.x = ima.y = ima.z = ima.t = 65535;
    EXPECT_EQ(Image_Raw_Size(ima), std::nullopt);
    EXPECT_FALSE(Image_Read_Process({}, ima, Buffer(2)));
}

}  // namespace
}  // namespace pelm::test
