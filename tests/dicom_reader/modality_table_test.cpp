#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "image/pixels.h"
#include "support/formats/dicom_files.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;

constexpr uint32_t Modality_LUT = 0x00283000, Descriptor = 0x00283002, Data = 0x00283006;

/// `count` entries of `entry(index)`.
template <class Entry>
std::vector<double> Entries(int count, Entry entry) {
    std::vector<double> entries;
    for (int index = 0; index < count; ++index) entries.push_back(entry(index));
    return entries;
}

struct Table_Case {
    const char* name;
    DICOM_Builder image;
    std::vector<double> real;  ///< the modality value of each pixel
    const char* message;
    std::string_view syntax = Syntax::Explicit_Little;
};

DICOM_Builder Grey(int allocated, int stored, bool is_signed, const std::vector<int>& cells) {
    DICOM_Builder image = DICOM_Header(static_cast<int>(cells.size()), 1).bits(allocated, stored, is_signed);
    return allocated == 8 ? image.pixel_bytes(cells) : image.pixel_words(cells);
}

DICOM_Builder With_Table(DICOM_Builder image, std::vector<double> descriptor, VR descriptor_vr,
                         std::vector<double> entries, VR data_vr = VR::US) {
    DICOM_Builder item;
    item.numbers(Descriptor, descriptor_vr, descriptor).numbers(Data, data_vr, entries);
    return image.sequence(Modality_LUT, {item});
}

// The table gives the modality values: a line over every stored value as a slope and an intercept, any other table by
// its entries, with the values beyond its ends taking the entry at the nearer end; either way a message says which.
TEST(Modality_Table, Gives_The_Modality_Values) {
    const std::vector<int> cells = {0, 1, 50, 149, 150, 189, 190, 65535};
    const Table_Case cases[] = {
        {"a line over part of the values",
         With_Table(Grey(16, 16, false, cells), {190, 0, 16}, VR::US, Entries(190, [](int i) { return 1000 + 2 * i; })),
         {1000, 1002, 1100, 1298, 1300, 1378, 1378, 1378},
         "looked up in the Modality LUT (190 entries from 0)"},
        {"a line over every value of 8 bits",
         With_Table(Grey(8, 8, false, {0, 1, 128, 255}), {256, 0, 16}, VR::US,
                    Entries(256, [](int i) { return 3 * i + 7; })),
         {7, 10, 391, 772},
         "applied as a slope of 3 and an intercept of 7"},
        {"a falling line of 12 bits",
         With_Table(Grey(16, 12, false, {0, 4095}), {4096, 0, 12}, VR::US,
                    Entries(4096, [](int i) { return 4095 - i; })),
         {4095, 0},
         "applied as a slope of -1 and an intercept of 4095"},
        {"a curve from a first value mapped",
         With_Table(Grey(16, 16, false, cells), {100, 50, 16}, VR::US, Entries(100, [](int i) { return i * i; })),
         {0, 0, 0, 99 * 99, 99 * 99, 99 * 99, 99 * 99, 99 * 99},
         "(100 entries from 50)"},
        {"signed values from a negative first value",
         With_Table(Grey(16, 16, true, {-100, -60, -1, 0, 59, 60}), {120, -60, 16}, VR::SS,
                    Entries(120, [](int i) { return 2000 + i * i % 7; })),
         {2000, 2000, 2000 + 59 * 59 % 7, 2000 + 60 * 60 % 7, 2000 + 119 * 119 % 7, 2000 + 119 * 119 % 7},
         "(120 entries from -60)"},
        {"0 entries for all of 16 bits",
         With_Table(Grey(16, 16, false, {0, 1, 40000, 65535}), {0, 0, 16}, VR::US,
                    Entries(65536, [](int i) { return i / 2 ^ 5; }), VR::OW),
         {5, 5, 20005, 32762},
         "(65536 entries from 0)"},
        {"8-bit entries in bytes",
         With_Table(Grey(8, 8, false, {0, 1, 2, 3, 9}), {4, 0, 8}, VR::US, {0x0A05, 0x1400}, VR::OW),
         {5, 10, 0, 20, 20},
         "(4 entries from 0)"},
        {"compressed frames",
         With_Table(DICOM_Header(3, 1).bits(16, 16).fragments({Encode_RLE({{3, 1, 1, 16, 16, false}, {0, 2, 9}})}),
                    {4, 1, 16}, VR::US, {100, 50, 25, 0}),
         {100, 50, 0},
         "(4 entries from 1)",
         Syntax::RLE},
    };
    for (const Table_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = Load(DICOM_Files(c.image.File(c.syntax)));
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        const Image_Header& ima = loaded.images[0];
        std::vector<double> real;
        for (const int pixel : Pixels(ima)) {
            real.push_back(Image_Pixel_Rescale(pixel, ima.g2.pix_type, ima.g2.intercept, ima.g2.slope));
        }
        ASSERT_EQ(real.size(), c.real.size());
        for (size_t at = 0; at < real.size(); ++at) EXPECT_NEAR(real[at], c.real[at], 0.01) << "pixel " << at;
        EXPECT_THAT(loaded.messages, HasSubstr(c.message));
    }
}

// A table that the file does not hold whole is left out, with a message, rather than guessed at.
TEST(Modality_Table, A_Damaged_Table_Leaves_The_Stored_Values) {
    const DICOM_Builder image = With_Table(Grey(16, 16, false, {0, 7}), {300, 0, 16}, VR::US, {1000, 1001, 1002});
    const Loaded loaded = Load(DICOM_Files(image.File()));
    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
    EXPECT_EQ(Pixels(loaded.images[0]), std::vector<int>({0, 7}));
    EXPECT_THAT(loaded.messages, HasSubstr("fewer than its 300 entries"));
}

}  // namespace
}  // namespace pelm::test
