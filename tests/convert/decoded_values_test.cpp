#include <gmock/gmock.h>

#include <algorithm>

#include "convert/load.h"
#include "image/pixels.h"
#include "support/formats/decoded_files.h"
#include "support/formats/dicom_files.h"
#include "support/formats/file_set.h"
#include "support/streams.h"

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

struct Syntax_Case {
    std::string_view uid;
    Stream (*encode)(const Test_Frame&);  ///< null for native data
    bool lossless;
};

Stream Lossless_JPEG(const Test_Frame& frame) { return Encode_JPEG_Lossless(frame); }
Stream JPEG_LS(const Test_Frame& frame) { return Encode_JPEG_LS(frame); }
Stream JPEG_2000(const Test_Frame& frame) { return Encode_JPEG_2000(frame); }

const Syntax_Case Syntax_Cases[] = {
    {Syntax::Explicit_Little, nullptr, true},
    {Syntax::Explicit_Big, nullptr, true},
    {Syntax::Deflated, nullptr, true},
    {Syntax::RLE, Encode_RLE, true},
    {Syntax::JPEG_Lossless_14, Lossless_JPEG, true},
    {Syntax::JPEG_Lossless, Lossless_JPEG, true},
    {Syntax::JPEG_LS, JPEG_LS, true},
    {Syntax::JPEG_2000, JPEG_2000, true},
    {Syntax::HTJ2K_Lossless, JPEG_2000, true},
    {Syntax::JPEG_LS_Near, JPEG_LS, false},
    {Syntax::JPEG_2000_Lossy, JPEG_2000, false},
};

/// Every bit of the word alone, all of them, and values with overlay bits above the high bit.
std::vector<int> Cells() {
    std::vector<int> cells = {0, 0xFFFF, 0xF005, 0x1FFF, 0x8800, 0x7FFF};
    for (int bit = 0; bit < 16; ++bit) cells.push_back(1 << bit);
    return cells;
}

/// What the low `bits` of a cell hold, in the sign that the header gives.
int Value_Of(int cell, int bits, bool is_signed) {
    const int low = cell & ((1 << bits) - 1);
    return is_signed && low >= 1 << (bits - 1) ? low - (1 << bits) : low;
}

// Cells that a syntax gives back bit for bit keep only their stored bits, native or compressed, of any depth and sign;
// a lossy syntax keeps what its decoder wrote.
TEST(Decoded_Values, Stored_Cells_Are_Masked_In_Every_Lossless_Syntax) {
    const std::vector<int> cells = Cells();
    constexpr int Columns = 11;
    const int rows = static_cast<int>(cells.size()) / Columns;
    const Test_Frame frame{{Columns, static_cast<uint16_t>(rows), 1, 16, 16, false}, cells};
    for (const Syntax_Case& syntax : Syntax_Cases) {
        for (int bits = 9; bits < 16; ++bits) {
            for (const bool is_signed : {false, true}) {
                if (!syntax.lossless && is_signed) continue;  // an unsigned stream is sign-extended by its decoder
                SCOPED_TRACE(testing::Message() << syntax.uid << ", " << bits << " bits, signed " << is_signed);
                DICOM_Builder image = DICOM_Header(Columns, rows).bits(16, bits, is_signed);
                if (syntax.encode) {
                    image.fragments({syntax.encode(frame)});
                } else {
                    image.pixel_words(cells);
                }
                const Loaded loaded = Load(DICOM_Files(image.File(syntax.uid)));
                ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                std::vector<int> expected = cells;
                if (syntax.lossless) {
                    for (int& value : expected) value = Value_Of(value, bits, is_signed);
                }
                EXPECT_EQ(Pixels(loaded.images[0]), expected);
            }
        }
    }
}

}  // namespace
}  // namespace pelm::test
