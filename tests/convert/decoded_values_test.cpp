#include <gmock/gmock.h>

#include <algorithm>

#include "convert/load.h"
#include "image/pixels.h"
#include "support/formats/decoded_files.h"
#include "support/formats/dicom_files.h"
#include "support/formats/file_set.h"

namespace pelm::test {
namespace {

// Whatever bits a header declares, a value that a decoder wrote is shown as written.
TEST(Decoded_Values, Each_Reader_Keeps_The_Extremes_That_It_Can_Write) {
    for (const Decoded_File& file : Decoded_Files()) {
        SCOPED_TRACE(file.name);
        const Loaded loaded = Load(file.make());
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        const std::vector<int> values = Pixels(loaded.images[0]);
        const auto [lowest, highest] = std::ranges::minmax(values);
        EXPECT_EQ(lowest, file.lowest);
        EXPECT_EQ(highest, file.highest);
        if (!file.values.empty()) {
            EXPECT_EQ(values, file.values);
        }
    }
}

// Plain stored data keep only their stored bits: what lies above the high bit is not part of the value.
TEST(Decoded_Values, Stored_Samples_Are_Still_Masked) {
    for (const bool is_signed : {false, true}) {
        const DICOM_Builder image = DICOM_Header(3, 1).bits(16, 12, is_signed).pixel_words({0xF005, 0x1FFF, 0x8800});
        const Loaded loaded = Load(DICOM_Files(image.File(Syntax::Explicit_Little)));
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        const std::vector<int> expected = is_signed ? std::vector{5, -1, -2048} : std::vector{5, 4095, 2048};
        EXPECT_EQ(Pixels(loaded.images[0]), expected);
    }
}

}  // namespace
}  // namespace pelm::test
