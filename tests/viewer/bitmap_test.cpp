#include "viewer/bitmap.h"

#include <cmath>
#include <numeric>
#include <random>

#include "images.h"

namespace pelm::test {
namespace {

constexpr int Black = First_Grey, White = Last_Grey, Middle = 128;

std::vector<uint8_t> Greys(const Image_Header& ima, Grey_Range window) {
    Bitmap bitmap;
    bitmap.Map(nullptr, ima, window);
    return bitmap.greys;
}

TEST(Bitmap, The_Window_Is_In_Real_Values) {
    Image_Header ima = Row_Image<int16_t>({-32768, 400, 450, 500, 32767});
    ima.g2.slope = 2;
    ima.g2.intercept = -1000;
    EXPECT_THAT(Greys(ima, {-200, 0}), ElementsAre(Black, Black, Middle, White, White));
    EXPECT_EQ(Grey_Palette()[Black], Rgb(0, 0, 0));
    EXPECT_EQ(Grey_Palette()[White], Rgb(255, 255, 255));

    ima.g2.slope = -2;
    EXPECT_THAT(Greys(ima, {-2000, -1800}), ElementsAre(White, White, Middle, Black, Black));
}

template <class Word>
void Expect_Exact_Greys(Pixel_Type type) {
    std::vector<Word> all(size_t{UINT16_MAX} + 1);  // every value, both ends too
    std::iota(all.begin(), all.end(), std::numeric_limits<Word>::min());
    ASSERT_EQ(all.back(), std::numeric_limits<Word>::max());
    Image_Header ima = Row_Image(std::vector<Word>(all.begin(), all.begin() + 256), type);
    ima.y = 256;  // more columns than a row holds
    ima.data = Buffer(all.size() * sizeof(Word));
    std::ranges::copy(all, ima.data.writable<Word>().begin());
    Set_Range_Of_Pixels(ima);
    std::vector<Grey_Range> windows{{-160, 240}, {0.99, 2.01},   {7.2, 7.4}, {0, 65535},
                                    {-1e6, 1e6}, {32000.5, 7e4}, {1e7, 1e8}, {10, 12}};
    std::mt19937 random(5);
    for (int count = 0; count < 24; ++count) {
        // Centres anywhere in the words and widths from a fraction of a step to several times all of them.
        const double centre = std::uniform_real_distribution(-40000.0, 70000.0)(random);
        const double width = std::ldexp(std::uniform_real_distribution(1.0, 2.0)(random), count % 19 - 2);
        windows.push_back({centre - width / 2, centre + width / 2});
    }
    for (const bool inverted : {false, true}) {
        ima.g2.pix_photometric = inverted ? "MONOCHROME1" : "MONOCHROME2";
        for (const Grey_Range window : windows) {
            const std::vector<uint8_t> greys = Greys(ima, window);
            int worst = 0;
            for (size_t at = 0; at < all.size(); ++at) {
                worst = std::max(worst, std::abs(greys[at] - Grey_Entry(all[at], window, inverted)));
            }
            EXPECT_LE(worst, 1) << window.low << " to " << window.high << ' ' << inverted;
        }
    }
}

TEST(Bitmap, The_Fast_Mapping_Of_Words_Is_Within_One_Grey_Of_The_Exact_One) {
    Expect_Exact_Greys<int16_t>(Pixel_Type::Int16);
    Expect_Exact_Greys<uint16_t>(Pixel_Type::UInt16);
}

TEST(Bitmap, Monochrome_1_Is_Inverted_But_Padding_Stays_Black) {
    Image_Header ima = Row_Image<int16_t>({0, 100, -2000});
    ima.g2.pix_photometric = "MONOCHROME1";
    ima.g2.pix_fill = -2000;
    EXPECT_THAT(Greys(ima, {0, 100}), ElementsAre(White, Black, Black));
}

TEST(Bitmap, A_Window_Without_Width_Is_A_Threshold_That_Keeps_Its_Direction) {
    Image_Header ima = Row_Image<int16_t>({4, 6});
    EXPECT_THAT(Greys(ima, {5, 5}), ElementsAre(Black, White));
    ima.g2.pix_photometric = "MONOCHROME1";
    EXPECT_THAT(Greys(ima, {5, 5}), ElementsAre(White, Black));
}

TEST(Bitmap, Unusable_Rescale_Factors_Are_Ignored) {
    for (const float slope : {0.0F, NAN, INFINITY}) {
        Image_Header ima = Row_Image<int16_t>({0, 10});
        ima.g2.slope = slope;
        ima.g2.intercept = NAN;
        EXPECT_THAT(Greys(ima, Image_Grey_Range(ima)), ElementsAre(Black, White)) << slope;
    }
}

TEST(Bitmap, Wide_Pixels_Keep_Their_Precision) {
    const Image_Header wide = Row_Image<uint32_t>({4000000000, 4000000001}, Pixel_Type::UInt32);
    EXPECT_THAT(Greys(wide, Image_Grey_Range(wide)), ElementsAre(Black, White));
    const Image_Header floats = Row_Image<float>({-0.002F, 0, 0.002F, NAN}, Pixel_Type::Float);
    EXPECT_THAT(Greys(floats, Image_Grey_Range(floats)), ElementsAre(Black, Middle, White, Black));
}

TEST(Bitmap, Colour_Shows_As_It_Is_After_A_Grey_Image) {
    Bitmap bitmap;
    bitmap.Map(nullptr, Row_Image<int16_t>({1}), {0, 1});
    bitmap.Map(nullptr, Row_Image<uint8_t>({0x11, 0x22, 0x33}, Pixel_Type::RGB_8), {0, 1});
    EXPECT_THAT(bitmap.greys, IsEmpty());
    EXPECT_THAT(bitmap.colours, ElementsAre(0x112233));

    Image_Header indexed = Row_Image<uint8_t>({0, 11, 200}, Pixel_Type::Palette_8);
    Image_Group_Pixel& g2 = indexed.g2;
    g2.palette_red = Row_Image<uint16_t>({0x1000, 0x2000, 0x3000}, Pixel_Type::UInt16).data;
    g2.palette_grn = g2.palette_blu = Buffer(sizeof(uint16_t));
    g2.palette_red_first = 10;
    bitmap.Map(nullptr, indexed, {});
    EXPECT_THAT(bitmap.colours, ElementsAre(0x100000, 0x200000, 0x300000));
}

TEST(Bitmap, An_Image_Without_Pixels_Does_Not_Show_The_Previous_One) {
    Image_Header ima = Row_Image<int16_t>({1, 2});
    Bitmap bitmap;
    bitmap.Map(nullptr, ima, {0, 1});
    ima.data = {};
    bitmap.Map(nullptr, ima, {0, 1});
    EXPECT_THAT(bitmap.greys, IsEmpty());
}

TEST(Bitmap, Reducing_Counts_Every_Pixel_Once_And_Keeps_The_Channels_Apart) {
    constexpr int Side = 7;
    for (int side = 1; side <= Side; ++side) {
        for (size_t bright = 0; bright < size_t{Side} * Side; ++bright) {
            Bitmap dot = {{Side, Side}, std::vector<uint8_t>(size_t{Side} * Side, Black)};
            dot.greys[bright] = White;
            ASSERT_EQ(std::ranges::count(dot.Reduced({side, side}).greys, Black), side * side - 1) << bright;
        }
    }
    const Bitmap colour = {.size = {2, 2}, .colours = {0xFF0010, 0x000030, 0x010020, 0x00FE50}};
    EXPECT_THAT(colour.Reduced({2, 1}).colours, ElementsAre(0x800018, 0x007F40));
}

}  // namespace
}  // namespace pelm::test
