#include <gmock/gmock.h>

#include <algorithm>
#include <optional>

#include "support/dicom_builder.h"
#include "support/formats/file_set.h"

namespace pelm::test {
namespace {

enum class Padding { None, Lowest, Highest };

struct Range_Case {
    int allocated;
    int stored;
    bool is_signed;
    Padding padding;
    bool with_syntax;      ///< without one the sign and byte order may be repaired
    bool swapped = false;  ///< words in the other byte order, which the repair must undo
};

/// A ramp over at most 4000 values from the bottom of the stored range, its corners set to the padding value.
std::vector<int64_t> Ramp(const Range_Case& c, std::optional<int64_t>& padding) {
    constexpr int Columns = 16, Rows = 8;
    const int64_t lowest = c.is_signed ? -(int64_t{1} << (c.stored - 1)) : 0;
    const int64_t highest = lowest + (int64_t{1} << c.stored) - 1;
    std::vector<int64_t> values(Columns * Rows);
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = lowest + static_cast<int64_t>(i * 37 % std::min<uint64_t>(highest - lowest + 1, 4000));
    }
    if (c.padding == Padding::None) return values;
    padding = c.padding == Padding::Lowest ? lowest : highest;
    for (const size_t corner : {0, Columns - 1, Columns * (Rows - 1), Columns * Rows - 1}) values[corner] = *padding;
    return values;
}

File_Set Image_File(const Range_Case& c, const std::vector<int64_t>& values, std::optional<int64_t> padding) {
    const int bytes = c.allocated / 8;
    std::vector<uint8_t> data(values.size() * bytes);
    for (size_t i = 0; i < values.size(); ++i) {
        const uint64_t cell = static_cast<uint64_t>(values[i]) & ((uint64_t{1} << c.stored) - 1);
        for (int b = 0; b < bytes; ++b)
            data[i * bytes + (c.swapped ? bytes - 1 - b : b)] = static_cast<uint8_t>(cell >> (8 * b));
    }
    auto image = DICOM_Image(16, 8).bits(c.allocated, c.stored, c.is_signed);
    if (padding) image.numbers(0x00280120, c.is_signed ? VR::SS : VR::US, {static_cast<double>(*padding)});
    image.raw(0x7FE00010, c.allocated == 8 ? VR::OB : VR::OW, std::move(data));
    const File_Builder file =
        c.with_syntax ? image.File(Syntax::Explicit_Little) : image.Data_Set(NEMA_Transfer_Mode::Implicit_Little);
    return {{{"image.dcm", file}}};
}

/// Worked out from the values written: 8-bit records get the range of their type; others that of their values, those
/// equal to the padding left out, with unsigned 32-bit values shown halved.
std::pair<int64_t, int64_t> Expected_Range(const Range_Case& c, std::vector<int64_t> values,
                                           std::optional<int64_t> padding) {
    if (c.allocated == 8) {
        const int64_t half = int64_t{1} << (c.stored - 1);
        return c.is_signed ? std::pair(-half, half - 1) : std::pair(int64_t{0}, 2 * half - 1);
    }
    if (padding) std::erase(values, *padding);
    if (values.empty()) return {0, 255};
    const auto [low, high] = std::ranges::minmax(values);
    const int64_t step = c.allocated == 32 && !c.is_signed ? 2 : 1;
    return {low / step, high / step};
}

// The range is passed from step to step and set once; whatever path a read takes, the record ends with the range of
// the values it shows.
TEST(Settled_Range, Is_That_Of_The_Values_Shown_Without_The_Padding) {
    std::vector<Range_Case> cases;
    for (const int allocated : {8, 16, 32}) {
        for (int stored = 1; stored <= allocated; ++stored) {
            if (allocated == 32 && stored % 8 != 0 && stored != 1 && stored != 31) continue;
            for (const bool is_signed : {false, true}) {
                for (const Padding padding : {Padding::None, Padding::Lowest, Padding::Highest}) {
                    // Unsigned 32-bit pixel values are halved, and so no longer meet their padding; signed ones are
                    // read as whole words, without a sign bit of their own below the top one.
                    if (allocated == 32 && padding != Padding::None) continue;
                    if (allocated == 32 && is_signed && stored < 32) continue;
                    for (const bool with_syntax : {true, false}) {
                        cases.push_back({allocated, stored, is_signed, padding, with_syntax});
                    }
                    if (allocated == 16) cases.push_back({allocated, stored, is_signed, padding, false, true});
                }
            }
        }
    }
    for (const Range_Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allocated << " bits, " << c.stored << " stored, signed " << c.is_signed
                                        << ", padding " << static_cast<int>(c.padding) << ", syntax " << c.with_syntax
                                        << ", swapped " << c.swapped);
        std::optional<int64_t> padding;
        const std::vector<int64_t> values = Ramp(c, padding);
        const Loaded loaded = Load(Image_File(c, values, padding));
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        const Image_Group_Pixel& g2 = loaded.images[0].g2;
        const std::pair<int64_t, int64_t> range(g2.pix_min, g2.pix_max);
        EXPECT_EQ(range, Expected_Range(c, values, padding));
    }
}

}  // namespace
}  // namespace pelm::test
