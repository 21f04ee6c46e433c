#include "image/range.h"

#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>

#include "foundation/parallel.h"
#include "image/records.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

using enum Pixel_Type_Code;
using std::pair;
using testing::ElementsAre;

pair<int, int> Found_Range(const Image_Header& ima) {
    const Pixel_Range range = Image_Scan_Range(ima);
    return {range.min, range.max};
}

TEST(Range, Leaves_Out_The_Fill_Value_And_Gives_Real_Values) {
    Image_Header ima = Record_Of<int16_t>(Int16, {-2000, 40, -5, -2000, 32767, 7});
    ima.x = 2;
    ima.z = 3;
    ima.g2.pix_fill = -2000;
    ima.g2.intercept = -1024;
    static int steps;
    steps = 0;
    const Scoped hook(Progress_Hook, [](float) { ++steps; });
    const Pixel_Range range = Image_Scan_Range(ima);
    EXPECT_EQ(std::tuple(range.min, range.max, range.valid), std::tuple(-5, 32767, 4U));
    EXPECT_EQ(steps, 3) << "one step for each slice";
    EXPECT_EQ(Range_Of(ima), pair(0, 0)) << "the scan leaves the record as it is";
    Image_Image_Min_Max({}, ima, range);
    EXPECT_EQ(Range_Of(ima), pair(-5, 32767));
    EXPECT_FLOAT_EQ(ima.g2.float_min, -1029);
    EXPECT_FLOAT_EQ(ima.g2.float_max, 31743);

    ASSERT_TRUE(Image_Set_Pixel(ima, 0, 0, 0, 0, -9));
    EXPECT_EQ(Found_Range(ima), pair(-9, 32767)) << "a scan sees the pixels as they are now";
    EXPECT_EQ(Range_Of(ima), pair(-5, 32767)) << "and the record's range waits until it is set";
}

// A lowest or highest value within 256 of its end of the type is set aside, one value at each end, and nothing else.
TEST(Range, The_Inner_Range_Sets_Aside_Only_A_Background_Beside_An_End) {
    for (const Pixel_Type type : {UInt16, Int16}) {
        const int bottom = type == Int16 ? -32768 : 0;
        const int top = type == Int16 ? 32767 : 65535;
        const int middle = (bottom + top) / 2;
        for (const int distance : {0, 1, 100, 255, 256, 1000}) {
            for (const bool at_top : {false, true}) {
                const int background = at_top ? top - distance : bottom + distance;
                // Tissue over 500 values, and a second value next to the background, which stays.
                std::vector<int> values = {background, background, middle, middle + 500, background, middle + 250};
                values.push_back(at_top ? background - 1 : background + 1);
                Image_Header ima = type == Int16 ? Record_Of(type, std::vector<int16_t>(values.begin(), values.end()))
                                                 : Record_Of(type, std::vector<uint16_t>(values.begin(), values.end()));
                const bool set_aside = distance < 256;
                const int64_t inner = set_aside ? (at_top ? background - 1 - middle : middle + 500 - background - 1)
                                                : (at_top ? background - middle : middle + 500 - background);
                EXPECT_EQ(Image_Inner_Range(ima, Image_Scan_Range(ima)), inner)
                    << +To_Number(type) << " background " << background;
            }
        }
    }
}

TEST(Range, A_Volume_Of_Many_Runs_Gives_The_Range_And_Sum_Of_Its_Samples_On_Every_Thread_Count) {
    // Over three million pixels, so that the passes split; the extremes lie at the ends and at a run's edges.
    constexpr int Side = 640, Slices = 9;
    std::mt19937 random(3);
    std::vector<int16_t> samples(size_t{Side} * Side * Slices);
    for (int16_t& sample : samples) sample = static_cast<int16_t>(random() % 4001 - 2000);
    const size_t run = size_t{1} << 20;
    const struct {
        size_t at;
        int16_t value;
    } placed[] = {{0, -2100}, {run - 1, 2050}, {run, -2200}, {3 * run + 1, 2300}, {samples.size() - 1, -2400}};
    for (const auto& [at, value] : placed) samples[at] = value;

    for (const int32_t fill : {No_Fill, -2400, 2300}) {
        int expected_min = INT32_MAX, expected_max = INT32_MIN;
        uint32_t expected_sum = 0;
        for (const int16_t sample : samples) {
            expected_sum += static_cast<uint32_t>(int32_t{sample});
            if (sample == fill) continue;
            expected_min = std::min<int>(expected_min, sample);
            expected_max = std::max<int>(expected_max, sample);
        }
        for (const size_t threads : {1, 2, 8, 16}) {
            Set_Pool_Threads(threads);
            Image_Header ima = Record_Of<int16_t>(Int16, samples, Side * Slices);
            ima.y = Side;
            ima.z = Slices;
            ima.g2.pix_fill = fill;
            static int steps;
            steps = 0;
            const Scoped hook(Progress_Hook, [](float) { ++steps; });
            EXPECT_EQ(Found_Range(ima), pair(expected_min, expected_max)) << fill << " on " << threads;
            EXPECT_EQ(Image_Pixel_Sum(ima), expected_sum) << fill << " on " << threads;
            EXPECT_EQ(steps, Slices) << "one step for each slice";
        }
    }
    Set_Pool_Threads(0);
}

TEST(Range, Some_Records_Get_That_Of_Their_Type) {
    Image_Header all_fill = Record_Of<uint16_t>(UInt16, {7, 7});
    all_fill.g2.pix_fill = 7;
    EXPECT_EQ(Found_Range(all_fill), pair(0, 255));

    Image_Header colour = Record_Of<uint16_t>(RGB_16, {1, 2, 3000});
    colour.g2.pix_plane = 3;
    EXPECT_EQ(Found_Range(colour), pair(0, 255));

    Image_Header bytes = Record_Of<int8_t>(Int8, {1, 2});
    bytes.g2.high_bit = 0;
    EXPECT_EQ(Found_Range(bytes), pair(-128, 127));
    Image_Set_Bits(bytes, 8, 4, false);
    EXPECT_EQ(Found_Range(bytes), pair(0, 15));
}

TEST(Float_Range, Maps_The_Finite_Samples_And_Keeps_Their_Real_Values) {
    Image_Header ima = Record_Of<float>(Float, {NAN, 2.5, INFINITY, -1.5, -0.5, -INFINITY});
    ima.g2.intercept = 100;
    ima.g2.slope = 2;
    for (int pass = 0; pass < 2; ++pass) {
        Set_Range_Of_Pixels(ima);
        EXPECT_EQ(Range_Of(ima), pair(0, Float_Display_Max));
        EXPECT_THAT(Values_Of(ima), ElementsAre(0, 32767, INT32_MAX, 0, 8191, INT32_MIN));
        EXPECT_FLOAT_EQ(Image_Pixel_Rescale(32767, Float, ima.g2.intercept, ima.g2.slope), 105);
        EXPECT_FALSE(ima.g2.pix_signed);
    }
}

/// The finite extremes found with float comparisons; the second is false when there are none.
template <class Sample>
pair<pair<float, float>, bool> Plain_Float_Range(const std::vector<Sample>& samples) {
    pair range{std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest()};
    bool any = false;
    for (const Sample sample : samples) {
        const auto value = static_cast<float>(sample);
        if (!std::isfinite(value)) continue;
        range = {std::min(range.first, value), std::max(range.second, value)};
        any = true;
    }
    return {range, any};
}

template <class Sample>
void Expect_Plain_Float_Range(Pixel_Type type, const std::vector<Sample>& samples) {
    Image_Header ima = Record_Of(type, samples);
    Set_Range_Of_Pixels(ima);
    const auto [range, any] = Plain_Float_Range(samples);
    const pair found(ima.g2.float_min, ima.g2.float_max);
    ASSERT_EQ(found, any ? range : pair(0.F, 0.F)) << samples.size() << " samples of type " << +To_Number(type);
}

TEST(Float_Range, The_Finite_Extremes_Are_Those_That_Float_Comparisons_Give) {
    using Float_Limits = std::numeric_limits<float>;
    const std::vector<float> edges{0.F,
                                   -0.F,
                                   Float_Limits::denorm_min(),
                                   -Float_Limits::denorm_min(),
                                   Float_Limits::min(),
                                   -Float_Limits::min(),
                                   Float_Limits::max(),
                                   Float_Limits::lowest(),
                                   Float_Limits::infinity(),
                                   -Float_Limits::infinity(),
                                   Float_Limits::quiet_NaN(),
                                   -Float_Limits::quiet_NaN(),
                                   std::bit_cast<float>(0x7F800001U),
                                   std::bit_cast<float>(0xFFFFFFFFU),
                                   1.F,
                                   -1.F};
    std::mt19937 random(3);
    const auto any_float = [&] {
        // Random bits give mostly huge and tiny magnitudes; a third from the edges mixes in the ends of each class.
        return random() % 3 ? std::bit_cast<float>(static_cast<uint32_t>(random())) : edges[random() % edges.size()];
    };
    for (int image = 0; image < 3000; ++image) {
        std::vector<float> samples(1 + random() % (image < 2000 ? 8 : 600));
        std::ranges::generate(samples, any_float);
        Expect_Plain_Float_Range(Pixel_Type::Float, samples);
    }
    for (const float first : edges) {
        for (const float second : edges) Expect_Plain_Float_Range(Pixel_Type::Float, std::vector{first, second});
    }
    for (int image = 0; image < 500; ++image) {
        std::vector<double> samples(1 + random() % 50);
        for (double& sample : samples)
            sample = std::ldexp(std::uniform_real_distribution(-1.0, 1.0)(random), random() % 300);
        Expect_Plain_Float_Range(Pixel_Type::Double, samples);
    }
}

TEST(Float_Range, Offset_And_Scale_Of_Awkward_Images) {
    const auto mapping = [](Image_Header ima) {
        Set_Range_Of_Pixels(ima);
        return pair(ima.g2.float_offset, ima.g2.float_scale);
    };
    EXPECT_EQ(mapping(Record_Of<float>(Float, {3, 3})), pair(3.F, 1.F));
    EXPECT_EQ(mapping(Record_Of<float>(Float, {NAN})), pair(0.F, 1.F));
    EXPECT_EQ(mapping(Record_Of<float>(Float, {0, 1e-40})), pair(0.F, 1.F));
    EXPECT_EQ(mapping(Record_Of<double>(Double, {0x1p40, 0x1p41, 1e300})), pair(0x1p40F, 32767 / 0x1p40F));

    Image_Header stated = Record_Of<float>(Float, {3, 4});
    stated.g2.float_max = 7;
    EXPECT_EQ(mapping(stated), pair(0.F, 4681.F));
    stated.g2.float_scale = 10;
    EXPECT_EQ(mapping(stated), pair(0.F, 10.F));
}

}  // namespace
}  // namespace pelm::test
