#include "image/pixel_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <type_traits>
#include <vector>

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

}  // namespace
}  // namespace pelm::test
