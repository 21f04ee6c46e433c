#include "image/pixel_repairs.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

#include "foundation/allocate.h"
#include "image/range.h"
#include "image/records.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using enum Pixel_Type_Code;
using std::pair;
using testing::ElementsAre;
using Words = std::vector<int16_t>;

Image_Header CT_Image(const char* maker, int32_t fill, const Words& words, int rows = 1) {
    Image_Header ima = Record_Of(Int16, words, rows);
    ima.modality = Modality::CT;
    ima.format = Format_Code::DICOM_File;
    ima.g4.manufacturer = maker;
    ima.g2.pix_fill = fill;
    return ima;
}

Image_Header Repaired(Image_Header ima) {
    EXPECT_TRUE(Image_Image_PostProc({}, ima, Image_Scan_Range(ima)));
    return ima;
}

TEST(Repairs, The_First_Word_Shows_The_True_Fill_Value) {
    const struct {
        const char* maker;
        Pixel_Type type;
        int32_t stated;
        int16_t first;
        int32_t fill;
        int32_t min;
    } cases[] = {
        {"", UInt16, -1024, 1024, 1024, 2000},
        {"", UInt16, INT32_MIN, 0, INT32_MIN, 0},
        {"", Int16, 63536, -2000, -2000, 2000},
        {"", Int16, 1000, 1000, 1000, 2000},
        {"GE MEDICAL", Int16, 0, -2000, -2000, 2000},
        {"GE", Int16, 0, -1024, -1024, 2000},
        {"GE", Int16, 0, 0, 0, 2000},
        {"GE", Int16, 0, 5, No_Fill, 5},
        {"TOSHIBA_MEC", Int16, 0, -2048, -2048, 2000},
        {"TOSHI", Int16, 0, -2048, 0, -2048},
        {"TOSHIBA", Int16, No_Fill, -2048, No_Fill, -2048},
    };
    for (const auto& c : cases) {
        Image_Header ima = CT_Image(c.maker, c.stated, {c.first, 2000, 2001});
        ima.g2.pix_type = c.type;
        ima.g2.pix_signed = c.type == Int16;
        ima = Repaired(ima);
        EXPECT_EQ(ima.g2.pix_fill, c.fill) << &c - cases;
        EXPECT_EQ(Range_Of(ima), pair(c.min, 2001)) << &c - cases;
    }
}

TEST(Repairs, Zero_Is_A_Value_In_GE_MR_Unless_Switched_Off) {
    Image_Header ima = CT_Image("GE", 0, {0, 5, 9});
    ima.modality = Modality::MR;
    EXPECT_EQ(Range_Of(Repaired(ima)), pair(0, 9));
    const Scoped off(Pixel_Repair_Switches.GE_MR_fill, false);
    EXPECT_EQ(Range_Of(Repaired(ima)), pair(5, 9));
}

TEST(Repairs, GE_Corners_Show_An_Offset) {
    Words words(16, 1000);
    words[5] = 1040;
    Image_Header ima = CT_Image("GE", 77, words, 4);
    ima.NEMA_transfert = NEMA_Transfer_Mode::ROGAN | NEMA_Transfer_Mode::Explicit_VR;
    ima.DICOM_attributes = Attribute_List{{.group = 0x0028, .element = 0x0120}};

    const Image_Header equal = Repaired(ima);
    constexpr int F = -1024;
    EXPECT_THAT(Values_Of(equal), ElementsAre(F, F, F, F, F, 40, 0, F, F, 0, 0, F, F, F, F, F));
    EXPECT_EQ(Range_Of(equal), pair(0, 40));
    EXPECT_TRUE(equal.DICOM_attributes.empty());

    ASSERT_TRUE(Image_Set_Pixel(ima, 3, 3, 0, 0, 999));
    EXPECT_EQ(Range_Of(Repaired(ima)), pair(999 - 16384, 1040 - 16384));
}

TEST(Repairs, The_Toshiba_Rim_Is_Filled_Only_When_There_Is_A_Fill_Value) {
    Words words(64, 10);
    words[3] = words[7] = words[27] = 3000;  // on the rim, in a corner, in the middle
    words[24] = -3000;                       // on the rim
    EXPECT_EQ(Samples_Of<int16_t>(Repaired(CT_Image("TOSHIBA", No_Fill, words, 8)).data), words);

    const Image_Header ima = Repaired(CT_Image("TOSHIBA", -2048, words, 8));
    words[3] = words[24] = -2048;
    EXPECT_EQ(Samples_Of<int16_t>(ima.data), words);
    EXPECT_EQ(Range_Of(ima), pair(10, 3000));
}

TEST(Repairs, Yokogawa_Noise_Goes_From_The_First_Image_Of_Known_Models) {
    Image_Header ima = CT_Image("YOKOGAWA", No_Fill, {-1601, -1600, -1300, -1299, -1400, 0, 0, 0});
    ima.x = 4;
    ima.z = 2;
    EXPECT_EQ(Values_Of(Repaired(ima)), Values_Of(ima));
    ima.g4.model = "ProSpeed SX";
    EXPECT_THAT(Values_Of(Repaired(ima)), ElementsAre(-1601, -1500, -1500, -1299, -1400, 0, 0, 0));
}

TEST(Repairs, Elscint_Images_That_Start_With_Air_Are_Signed_Hounsfield_Units) {
    Image_Header ima = CT_Image("Elscint", No_Fill, {-1000, -3, 50});
    ima.g2.pix_type = UInt16;
    ima.g2.pix_signed = false;
    ima.g2.intercept = -1000;
    ima.g2.window_center = 40;
    ima = Repaired(ima);
    EXPECT_THAT(Values_Of(ima), ElementsAre(-1000, -3, 50));
    EXPECT_EQ(Range_Of(ima), pair(-1000, 50));
    EXPECT_EQ(ima.g2.window_center, 1040);
    EXPECT_EQ(ima.g2.intercept, 0);

    EXPECT_THAT(Values_Of(Repaired(CT_Image("Elscint", No_Fill, {7, -3, 50}))), ElementsAre(7, 0, 50));

    // Others lose their negative values but keep the range found before, which follows the repair of the fill value.
    const Image_Header clamped = Repaired(CT_Image("Elscint", 63536, {-2000, -3, 50}));
    EXPECT_THAT(Values_Of(clamped), ElementsAre(0, 0, 50));
    EXPECT_EQ(clamped.g2.pix_fill, -2000);
    EXPECT_EQ(Range_Of(clamped), pair(-3, 50));
}

TEST(Repairs, Only_16_Bit_Pixels_Are_Treated_As_Words) {
    for (const Pixel_Type type : {UInt8, Int32, Float, RGBA_8}) {
        Image_Header ima = CT_Image("Elscint", No_Fill, {-3, -4});
        ima.g2.pix_type = type;
        ima.x = static_cast<uint16_t>(4 / Bytes_Per_Pixel(type));
        EXPECT_THAT(Samples_Of<int16_t>(Repaired(ima).data), ElementsAre(-3, -4));
    }
}

TEST(Repairs, A_Row_Length_That_Is_Off_By_Two_Is_Corrected) {
    const Message_Log log;
    // A steep ramp along each row, and a drift down the rows that only a run of two rows notices.
    const auto columns_found = [](int true_columns, int columns, int rows) {
        Words words(static_cast<size_t>(columns) * rows);
        for (int k = 0; k < std::ssize(words); ++k) {
            words[k] = static_cast<int16_t>(k % true_columns * 100 + k / true_columns % 64 * 6);
        }
        Image_Header ima = Record_Of(Int16, words, rows);
        ima.NEMA_transfert = NEMA_Transfer_Mode::AMICAS;
        ima = Repaired(ima);
        EXPECT_EQ(Image_Frame_Pixels(ima), std::ssize(words));
        return ima.x;
    };
    EXPECT_EQ(columns_found(8, 8, 16), 8);
    EXPECT_EQ(columns_found(8, 16, 8), 8);
    EXPECT_EQ(columns_found(8, 4, 32), 8);
    EXPECT_EQ(columns_found(2, 4, 32768), 4) << "65536 rows do not fit";
    EXPECT_EQ(log.Count("WARNING: Correcting dimensions for better coherence!"), 2);

    EXPECT_TRUE(std::isnan(Image_Line_Change_Fraction(Record_Of(Int16, Words(9), 9), 0.5)));
}

TEST(Flips, Mirror_Then_Rotate_Every_Image_Whatever_The_Pixel_Size) {
    using enum Image_Flag;
    const pair<Image_Flag, std::array<int, 6>> cases[] = {
        {Mirror_Columns, {2, 1, 0, 5, 4, 3}},
        {Mirror_Rows, {3, 4, 5, 0, 1, 2}},
        {Mirror_Columns | Mirror_Rows, {5, 4, 3, 2, 1, 0}},
        {Rotate_Clockwise, {3, 0, 4, 1, 5, 2}},
        {Mirror_Rows | Rotate_Clockwise, {0, 3, 1, 4, 2, 5}},
    };
    for (const Pixel_Type type : {UInt8, Int16, RGB_8, Int32, RGB_16, RGBA_16, RGB_32, RGBA_32}) {
        std::vector<uint8_t> bytes(12 * Bytes_Per_Pixel(type));
        std::iota(bytes.begin(), bytes.end(), 0);
        for (const auto& [flags, order] : cases) {
            Image_Header ima = Record_Of(type, bytes, 4);
            Image_Set_Bits(ima, 16, 16, false);
            ima.y = ima.z = 2;
            ima.image_flags = flags;
            const auto before = Values_Of(ima);
            ima = Repaired(ima);
            const auto after = Values_Of(ima);
            for (int k = 0; k < 12; ++k) ASSERT_EQ(after[k], before[k / 6 * 6 + order[k % 6]]) << +To_Number(type);
            EXPECT_EQ(ima.x, Has(flags, Rotate_Clockwise) ? 2 : 3);
        }
    }
}

TEST(Flips, A_Tall_Image_Rotates_Whole_Or_Is_Lost) {
    Words words(2 * 37);
    std::iota(words.begin(), words.end(), 0);
    Image_Header ima = Record_Of(Int16, words, 37);
    ima.image_flags = Image_Flag::Rotate_Clockwise;
    const Image_Header rotated = Repaired(ima);
    for (int row = 0; row < 37; ++row) ASSERT_EQ(Image_Get_Pixel(rotated, 36 - row, 1), 2 * row + 1);

    const Message_Log log;
    const Scoped limit(Allocation_Limit, 10);
    EXPECT_FALSE(Image_Image_PostProc({}, ima, Image_Scan_Range(ima)));
    EXPECT_TRUE(ima.data.empty());
    EXPECT_EQ(log.Count("var=target"), 1);
}

}  // namespace
}  // namespace pelm::test
