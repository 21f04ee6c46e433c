#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

#include "image/pixels.h"
#include "support/dicom_builder.h"
#include "support/formats/dicom_files.h"
#include "support/formats/file_set.h"
#include "support/streams.h"

namespace pelm::test {
namespace {

constexpr int Side = 16;

/// Every bit pattern of a byte.
std::vector<int> Cells() {
    std::vector<int> cells(Side * Side);
    for (int at = 0; at < Side * Side; ++at) cells[at] = at;
    return cells;
}

/// The `bits` of a cell below and at its high bit, as a number of that width in the header's sign.
int Value_Of(int cell, int high_bit, int bits, bool is_signed) {
    const int field = cell >> (high_bit + 1 - bits) & ((1 << bits) - 1);
    return is_signed && field >> (bits - 1) != 0 ? field - (1 << bits) : field;
}

/// `Big_In_Words` is big-endian pixel data of VR OW, which exchanges the two cells of each word.
enum class Encoding { Little, Implicit, Big, Big_In_Words, Deflated, RLE, JPEG_LS, JPEG_2000 };

constexpr Encoding Encodings[] = {Encoding::Little,   Encoding::Implicit, Encoding::Big,     Encoding::Big_In_Words,
                                  Encoding::Deflated, Encoding::RLE,      Encoding::JPEG_LS, Encoding::JPEG_2000};

File_Set File_Of(Encoding encoding, DICOM_Builder image, const std::vector<int>& cells) {
    const Test_Frame whole{{Side, Side, 1, 8, 8, false}, cells};
    switch (encoding) {
        case Encoding::Little: return DICOM_Files(image.pixel_bytes(cells).File(Syntax::Explicit_Little));
        case Encoding::Implicit: return DICOM_Files(image.pixel_bytes(cells).File(Syntax::Implicit_Little));
        case Encoding::Big: return DICOM_Files(image.pixel_bytes(cells).File(Syntax::Explicit_Big));
        case Encoding::Big_In_Words:
            return DICOM_Files(image.raw(0x7FE00010, VR::OW, {cells.begin(), cells.end()}).File(Syntax::Explicit_Big));
        case Encoding::Deflated: return DICOM_Files(image.pixel_bytes(cells).File(Syntax::Deflated));
        case Encoding::RLE: return DICOM_Files(image.fragments({Encode_RLE(whole)}).File(Syntax::RLE));
        case Encoding::JPEG_LS: return DICOM_Files(image.fragments({Encode_JPEG_LS(whole)}).File(Syntax::JPEG_LS));
        case Encoding::JPEG_2000:
            return DICOM_Files(image.fragments({Encode_JPEG_2000(whole)}).File(Syntax::JPEG_2000));
    }
    return {};
}

// Byte cells keep only their bits from the high bit down, shifted down and sign-extended, wherever those lie in the
// byte, in every encoding that gives the cells back bit for bit; the record's range holds every value.
TEST(Short_Cells, Keep_Only_Their_Stored_Bits_In_Every_Encoding) {
    const std::vector<int> cells = Cells();
    for (const Encoding encoding : Encodings) {
        for (int bits = 1; bits <= 8; ++bits) {
            for (int high_bit = bits - 1; high_bit < 8; ++high_bit) {
                for (const bool is_signed : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(encoding) << ", " << bits
                                                    << " bits, high bit " << high_bit << ", signed " << is_signed);
                    DICOM_Builder image = DICOM_Header(Side, Side).bits(8, bits, is_signed).us(0x00280102, high_bit);
                    const Loaded loaded = Load(File_Of(encoding, image, cells));
                    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                    const Image_Header& ima = loaded.images[0];

                    std::vector<int> values;
                    for (const int cell : cells) values.push_back(Value_Of(cell, high_bit, bits, is_signed));
                    EXPECT_EQ(Pixels(ima), values);
                    const auto [least, most] = std::ranges::minmax(values);
                    EXPECT_EQ(ima.g2.pix_min, least);
                    EXPECT_EQ(ima.g2.pix_max, most);
                }
            }
        }
    }
}

// A stream that codes only the stored bits gives them as its values, whatever the high bit, down to one bit a sample,
// and so do streams of samples that the file packs into single bits.
TEST(Short_Cells, Streams_Of_Fewer_Bits_Decode_As_Their_Header_Says) {
    for (const Encoding encoding : {Encoding::JPEG_LS, Encoding::JPEG_2000}) {
        for (int bits = encoding == Encoding::JPEG_LS ? 2 : 1; bits <= 8; ++bits) {
            for (const int high_bit : {bits - 1, 7}) {
                for (const bool is_signed : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(encoding) << ", " << bits
                                                    << " bits, high bit " << high_bit << ", signed " << is_signed);
                    std::vector<int> values;
                    for (const int cell : Cells()) values.push_back(Value_Of(cell, bits - 1, bits, is_signed));
                    const Test_Frame frame{{Side, Side, 1, 8, static_cast<uint16_t>(bits), is_signed}, values};
                    const Stream stream =
                        encoding == Encoding::JPEG_LS ? Encode_JPEG_LS(frame) : Encode_JPEG_2000(frame);
                    const std::string_view syntax = encoding == Encoding::JPEG_LS ? Syntax::JPEG_LS : Syntax::JPEG_2000;
                    DICOM_Builder image = DICOM_Header(Side, Side).bits(8, bits, is_signed).us(0x00280102, high_bit);
                    const Loaded loaded = Load(DICOM_Files(image.fragments({stream}).File(syntax)));
                    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
                    EXPECT_EQ(Pixels(loaded.images[0]), values);
                }
            }
        }
    }

    // A segmentation of 1-bit frames.
    const Frame_Layout layout{Side, Side, 1, 8, 1, false};
    std::vector<int> first;
    std::vector<int> second;
    for (const int cell : Cells()) {
        first.push_back(cell % 3 == 0 ? 1 : 0);
        second.push_back(cell / Side > cell % Side ? 1 : 0);
    }
    DICOM_Builder image = DICOM_Header(Side, Side, 2).bits(1, 1).us(0x00280102, 0);
    image.fragments({Encode_JPEG_2000({layout, first}), Encode_JPEG_2000({layout, second})}, {0, 1});
    const Loaded loaded = Load(DICOM_Files(image.File(Syntax::JPEG_2000)));
    ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
    EXPECT_EQ(Pixels(loaded.images[0]), first);
    EXPECT_EQ(Pixels(loaded.images[1]), second);
}

}  // namespace
}  // namespace pelm::test
