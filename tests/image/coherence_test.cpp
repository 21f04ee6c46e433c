#include "image/coherence.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "foundation/allocate.h"
#include "foundation/parallel.h"
#include "image/range.h"
#include "image/records.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using enum Pixel_Type_Code;
using std::pair;
using testing::HasSubstr;

template <class Sample>
std::vector<Sample> Ramp(int first, int step) {
    std::vector<Sample> samples(400);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<Sample>(first + step * static_cast<int>(k % 200));
    return samples;
}

void Swap_Samples(Image_Header& ima) {
    Reorder_Fields(ima.data.writable(), Bytes_Per_Pixel(ima.g2.pix_type), Byte_Order::Big);
}

/// As the pipeline runs the repair: the record gets the range that it gives.
void Settle(Image_Header& ima) { Image_Image_Min_Max({}, ima, Image_Image_Coherence({}, ima, Image_Scan_Range(ima))); }

TEST(Coherence, Data_In_The_Empty_Bits_Gives_Away_The_Byte_Order) {
    for (const bool swapped : {false, true}) {
        Image_Header ima = Record_Of(UInt16, Ramp<uint16_t>(100, 1));
        Image_Set_Bits(ima, 16, 12, false);
        if (swapped) Swap_Samples(ima);
        Settle(ima);
        EXPECT_EQ(Values_Of(ima), Ramp<int32_t>(100, 1));
        EXPECT_EQ(Range_Of(ima), pair(100, 299));
        EXPECT_EQ(ima.g2.pix_swap, swapped ? Byte_Order::Big : Byte_Order::Little);
    }
}

TEST(Coherence, The_Calmest_Reading_Wins_With_Or_Without_A_Trace) {
    const struct {
        const char* verdict;
        int first;
        int step;
        bool swapped;
        bool wrong_sign;
    } cases[] = {
        {"NO pixel Swap (range 1393 < max 60000)", -700, 7, false, false},
        {"NO pixel Swap (smallest variation)", -32000, 321, false, false},
        {"Swap bytes (range 1393", -700, 7, true, false},
        {"Change pixel sign (range 1393", -700, 7, false, true},
        {"Swap bytes & sign (range 1393", -700, 7, true, true},
    };
    for (const auto& c : cases) {
        for (const int8_t trace : {0, 3}) {
            SCOPED_TRACE(c.verdict);
            const Message_Log log;
            const Scoped level(Trace_Level, trace);
            Image_Header ima = Record_Of(c.wrong_sign ? UInt16 : Int16, Ramp<int16_t>(c.first, c.step), 2);
            ima.g2.pix_signed = !c.wrong_sign;
            if (c.swapped) Swap_Samples(ima);

            Settle(ima);
            EXPECT_EQ(Values_Of(ima), Ramp<int32_t>(c.first, c.step));
            EXPECT_EQ(Range_Of(ima), pair(c.first, c.first + 199 * c.step));
            EXPECT_TRUE(ima.g2.pix_signed);
            EXPECT_EQ(ima.g2.pix_swap, c.swapped ? Byte_Order::Big : Byte_Order::Little);
            EXPECT_EQ(log.Count(c.verdict), trace ? 1 : 0);
        }
    }
}

TEST(Coherence, A_Stated_Sign_And_Byte_Order_Yield_Only_To_Their_Own_Bits_Or_A_Misread) {
    std::vector<uint16_t> noise(400);
    uint32_t seed = 3;
    for (uint16_t& value : noise) value = static_cast<uint16_t>((seed = seed * 1'664'525 + 1'013'904'223) >> 16);
    std::vector<uint16_t> padded = Ramp<uint16_t>(0, 9);
    padded[0] = padded[201] = static_cast<uint16_t>(-2000);
    std::vector<int32_t> mended = Ramp<int32_t>(0, 9);
    mended[0] = mended[201] = -2000;

    const struct {
        const char* name;
        std::vector<uint16_t> samples;
        int stored;
        bool swapped;
        std::vector<int32_t> shown;
    } cases[] = {
        {"noise over the whole range stays", noise, 16, false, {noise.begin(), noise.end()}},
        {"a padding of the other sign is mended", padded, 16, false, mended},
        {"data in the empty bits give the order away", Ramp<uint16_t>(100, 1), 12, true, Ramp<int32_t>(100, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image_Header ima = Record_Of(UInt16, c.samples, 2);
        Image_Set_Bits(ima, 16, c.stored, false);
        ima.image_flags = Image_Flag::Stated_Pixels;
        if (c.swapped) Swap_Samples(ima);
        Settle(ima);
        EXPECT_EQ(Values_Of(ima), c.shown);
    }
}

// However wide, and whatever slope turns the stored values into real ones.
TEST(Coherence, A_Range_Equal_To_The_Stated_One_Is_Within_It) {
    for (const int low : {0, -32512}) {
        for (const float slope : {1.F, 0.0001F}) {
            // Steps of 256 would look calmer with the bytes swapped.
            std::vector<int16_t> counts(400);
            const int steps = low == 0 ? 101 : 253;
            for (size_t k = 0; k < counts.size(); ++k) counts[k] = static_cast<int16_t>(low + 256 * (k * 37 % steps));
            for (const bool stated : {false, true}) {
                SCOPED_TRACE(testing::Message() << "from " << low << ", slope " << slope << ", stated " << stated);
                Image_Header ima = Record_Of(Int16, counts, 2);
                ima.g2.image_min_stored = low;
                ima.g2.image_max_stored = low + 256 * (steps - 1);
                ima.g2.slope = slope;
                if (stated) ima.image_flags = Image_Flag::Stated_Pixels;
                Settle(ima);
                EXPECT_EQ(Values_Of(ima), std::vector<int32_t>(counts.begin(), counts.end()));
            }
        }
    }
}

TEST(Coherence, Correct_32_Bit_Data_Stay_And_Swapped_Data_Are_Reversed) {
    for (const int32_t stated_max : {0, 10}) {
        Image_Header ima = Record_Of(Int32, Ramp<int32_t>(-2, 7), 2);
        ima.g2.image_max_stored = stated_max;
        Settle(ima);
        EXPECT_EQ(Values_Of(ima), Ramp<int32_t>(-2, 7));
    }
    Image_Header ima = Record_Of(Int32, Ramp<int32_t>(100, 7), 2);
    ima.g2.image_max_stored = 2000;
    Swap_Samples(ima);
    Settle(ima);
    EXPECT_EQ(Values_Of(ima), Ramp<int32_t>(100, 7));
}

// The other readings are measured through views of the same buffer, so the repair asks for no memory of its own.
TEST(Coherence, Trusted_Pixels_Change_Nothing_And_The_Repair_Needs_No_Memory) {
    Image_Header ima = Record_Of(Int16, Ramp<int16_t>(-700, 7));
    Swap_Samples(ima);
    const auto before = Values_Of(ima);
    ima.image_flags = Image_Flag::Trusted_Pixels;
    Settle(ima);
    EXPECT_EQ(Values_Of(ima), before);

    ima.image_flags = {};
    const Scoped limit(Allocation_Limit, 10);
    Settle(ima);
    EXPECT_EQ(Values_Of(ima), Values_Of(Record_Of(Int16, Ramp<int16_t>(-700, 7))));
}

// A volume larger than a run is measured on several threads, with the same measures, messages and result.
TEST(Coherence, A_Large_Volume_Is_Measured_Alike_On_Any_Number_Of_Threads) {
    constexpr int Columns = 1000;
    std::vector<int16_t> samples(size_t{Columns} * 3000);
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = static_cast<int16_t>(static_cast<int>(k % 3001) * 7 - 9000);
    std::vector<std::string> logs;
    for (const size_t threads : {1, 4}) {
        Set_Pool_Threads(threads);
        const Message_Log log;
        const Scoped level(Trace_Level, int8_t{3});
        Image_Header ima = Record_Of(Int16, samples, static_cast<int>(samples.size() / Columns));
        ima.z = 3;
        ima.y /= 3;
        Swap_Samples(ima);
        Settle(ima);
        EXPECT_EQ(Values_Of(ima), std::vector<int32_t>(samples.begin(), samples.end()));
        EXPECT_EQ(ima.g2.pix_swap, Byte_Order::Big);
        logs.push_back(log.Text());
    }
    Set_Pool_Threads(0);
    EXPECT_THAT(logs[0], HasSubstr("Swap bytes"));
    EXPECT_EQ(logs[0], logs[1]);
}

TEST(Coherence, Neighbour_Difference_Counts_Valid_Pairs_Within_Rows) {
    Image_Header ima = Record_Of<int16_t>(Int16, {-32768, 32767, 9, 500, 501, 499}, 2);
    ima.g2.pix_fill = 9;
    EXPECT_FLOAT_EQ(Image_Neighbour_Difference({}, ima), (65535 + 1 + 2) / 3.F);
    ima.x = 1;
    EXPECT_TRUE(std::isnan(Image_Neighbour_Difference({}, ima)));
}

/// The mean distance between the valid neighbours in each row, added up one pair at a time in 64 bits.
float Plain_Neighbour_Difference(const Image_Header& ima) {
    const std::vector<int32_t> values = Values_Of(ima);
    int64_t sum = 0;
    int64_t pairs = 0;
    for (size_t row = 0; row < values.size() / ima.x; ++row) {
        for (size_t column = 0; column + 1 < ima.x; ++column) {
            const int64_t left = values[row * ima.x + column], right = values[row * ima.x + column + 1];
            const bool padded = ima.g2.pix_fill != No_Fill;  // which a 32-bit value may equal
            if (padded && (left == ima.g2.pix_fill || right == ima.g2.pix_fill)) continue;
            sum += std::abs(right - left);
            ++pairs;
        }
    }
    return pairs ? static_cast<float>(static_cast<double>(sum) / static_cast<double>(pairs)) : NAN;
}

template <class Sample>
void Expect_Plain_Neighbour_Differences(Pixel_Type type, std::mt19937& random) {
    using Limits = std::numeric_limits<Sample>;
    const Sample ends[] = {Limits::min(), Limits::max(), 0, 1, static_cast<Sample>(-1)};
    for (int image = 0; image < 60; ++image) {
        // Ends and a few repeated values make the largest steps and many fills; the rest are anywhere.
        std::vector<Sample> samples((1 + random() % 300) * (1 + random() % 4));
        for (Sample& sample : samples) {
            const uint32_t pick = random() % 8;
            sample = pick < 3 ? ends[random() % std::size(ends)] : static_cast<Sample>(pick < 5 ? pick : random());
        }
        const int rows = samples.size() % 4 == 0 ? 4 : 1;
        Image_Header ima = Record_Of(type, samples, rows);
        const int64_t fills[] = {No_Fill, 0, 3, Limits::min(), Limits::max(), -1};
        ima.g2.pix_fill = static_cast<int32_t>(fills[image % std::size(fills)]);
        const float plain = Plain_Neighbour_Difference(ima);
        const float found = Image_Neighbour_Difference({}, ima);
        if (std::isnan(plain)) {
            ASSERT_TRUE(std::isnan(found)) << found;
        } else {
            ASSERT_EQ(found, plain) << +To_Number(type) << " image " << image;
        }
    }
}

TEST(Coherence, Neighbour_Difference_Is_The_Plain_Mean_Distance_For_Every_Word) {
    std::mt19937 random(11);
    Expect_Plain_Neighbour_Differences<int16_t>(Int16, random);
    Expect_Plain_Neighbour_Differences<uint16_t>(UInt16, random);
    Expect_Plain_Neighbour_Differences<int32_t>(Int32, random);
    Expect_Plain_Neighbour_Differences<uint32_t>(UInt32, random);
}

}  // namespace
}  // namespace pelm::test
