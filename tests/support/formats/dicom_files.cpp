#include "support/formats/dicom_files.h"

#include <algorithm>
#include <string>

namespace pelm::test {

using Mode = NEMA_Transfer_Mode;
using Length = DICOM_Builder::Length;

File_Set DICOM_Files(const File_Builder& file) { return {{{"IM0001", file}}}; }

DICOM_Builder DICOM_Header(int columns, int rows, int frames) {
    return DICOM_Image(columns, rows, frames).text(0x00204000, VR::LT, std::string(300, 'c'));
}

DICOM_Builder DICOM_Grey() { return DICOM_Header(3, 2).pixel_words(DICOM_Grey_Pixels); }

DICOM_Builder ACR_NEMA_Grey(std::string_view version) {
    return DICOM_Grey().erase(0x00080016).erase(0x00080018).text(0x00080010, VR::SH, version);
}

DICOM_Builder DICOM_Colour(std::string_view photometric, int columns, int rows, int frames, int bits) {
    const int samples = photometric.starts_with("PALETTE") ? 1 : 3;
    return DICOM_Header(columns, rows, frames).photometric(photometric, samples).bits(bits, bits);
}

DICOM_Builder DICOM_Header_For(const Frame_Layout& layout, int frames) {
    return DICOM_Header(layout.columns, layout.rows, frames)
        .photometric(layout.samples == 3 ? "RGB" : "MONOCHROME2", layout.samples)
        .bits(layout.bits_allocated, layout.bits_stored, layout.is_signed);
}

void Set_Palettes(DICOM_Builder& image, uint32_t first_tag, VR vr, const std::vector<double>& words) {
    for (uint32_t channel = 0; channel < 3; ++channel) image.numbers(first_tag + channel, vr, words);
}

DICOM_Builder DICOM_Frame_Groups(double z, double slope) {
    DICOM_Builder groups;
    groups.sequence(0x00209113, {DICOM_Builder().numbers(0x00200032, VR::DS, {1, 2, z})});
    if (slope != 0) groups.sequence(0x00289145, {DICOM_Builder().numbers(0x00281053, VR::DS, {slope})});
    return groups;
}

DICOM_Builder DICOM_Decimal_Commas() {
    return DICOM_Grey()
        .text(0x00280030, VR::DS, "0,7\\0,7")
        .text(0x00200032, VR::DS, "-125,5\\-125,5\\40,0")
        .text(0x00180050, VR::DS, "2,5")
        .text(0x00281053, VR::DS, "1,5");
}

DICOM_Builder DICOM_Enhanced_Few_Items() {
    const auto spacing = DICOM_Builder().numbers(0x00180088, VR::DS, {2});
    return DICOM_Header(1, 1, 3)
        .sequence(0x52009229, {DICOM_Builder().sequence(0x00289110, {spacing})})
        .sequence(0x52009230, {DICOM_Frame_Groups(5), DICOM_Frame_Groups(12)})
        .pixel_words({10, 20, 30});
}

DICOM_Builder DICOM_Enhanced_Timed_Middle(double slope) {
    const auto timed = DICOM_Builder().sequence(0x00209310, {DICOM_Builder().numbers(0x0020930D, VR::FD, {3})});
    return DICOM_Enhanced_Few_Items().sequence(0x52009230,
                                               {DICOM_Frame_Groups(5, slope), timed, DICOM_Frame_Groups(12)});
}

File_Builder Papyrus_File() {
    const auto image = [](const char* number) { return DICOM_Grey().text(0x00200013, VR::IS, number); };
    return DICOM_Builder()
        .text(0x00080070, VR::LO, "Maker")
        .text(0x00410010, VR::LO, "PAPYRUS 3.0")
        .sequence(0x00411050, {image("1"), image("2")}, Length::Defined)
        .File(Syntax::Implicit_Little)
        .text(0, "PAPYRUS 3.0");
}

File_Builder Without_First_Sequence_Delimiter(const File_Builder& file) {
    std::vector<uint8_t> bytes = file.content();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    constexpr size_t Delimiter_Size = 8;
    const size_t at = std::min(text.find(std::string_view("\xFE\xFF\xDD\xE0\0\0\0\0", Delimiter_Size)),
                               text.find(std::string_view("\xFF\xFE\xE0\xDD\0\0\0\0", Delimiter_Size)));
    if (at != std::string_view::npos)
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + Delimiter_Size));
    return File_Builder().raw(0, bytes);
}

DICOM_Builder DICOM_Elscint(std::string_view compression) {
    return DICOM_Header(3, 1)
        .text(0x07A10010, VR::LO, "ELSCINT1")
        .raw(0x07A1100A, VR::OB, {0x5A, 0xE8, 0x03, 0xA5, 0x01, 0x01})
        .text(0x07A11011, VR::CS, compression);
}

namespace {

File_Set In(std::string_view syntax, const DICOM_Builder& image) { return DICOM_Files(image.File(syntax)); }

/// With each kind of sequence.
DICOM_Builder Nested() {
    const auto code = DICOM_Builder().text(0x00080100, VR::SH, "C-1").text(0x00080104, VR::LO, "Fluorine");
    const auto drug = DICOM_Builder().numbers(0x00181074, VR::DS, {370}).sequence(0x00540300, {code}, Length::Defined);
    const auto region = DICOM_Builder().us(0x00186012, 1).us(0x00186024, 3).numbers(0x0018602C, VR::FD, {0.02});
    return DICOM_Grey()
        .text(0x00090010, VR::LO, "ACME")
        .sequence(0x00091001, {code, {}}, Length::Undefined, VR::UN)
        .sequence(0x00186011, {region}, Length::Defined)
        .sequence(0x00540016, {drug})
        .sequence(0x00880200, {DICOM_Builder().size(2, 1).pixel_bytes({1, 2})});
}

/// Two frames, the first in two fragments.
File_Set Compressed(std::string_view syntax, const Frame_Layout& layout, Stream (*encode)(const Test_Frame&)) {
    const Stream first = encode(Noisy_Frame(layout, 3, 1));
    const auto middle = first.begin() + std::ssize(first) / 4 * 2;
    const std::vector<Stream> parts = {
        {first.begin(), middle}, {middle, first.end()}, encode(Noisy_Frame(layout, 3, 2))};
    const auto table = syntax == Syntax::RLE ? std::vector<size_t>{0, 2} : std::vector<size_t>();
    return In(syntax, DICOM_Header_For(layout, 2).fragments(parts, table));
}

File_Set Palette(bool segmented) {
    DICOM_Builder image = DICOM_Colour("PALETTE COLOR", 3, 2).pixel_bytes({0, 1, 2, 3, 4, 5});
    Set_Palettes(image, 0x00281101, VR::US, {6, 0, 16});
    if (segmented) {
        Set_Palettes(image, 0x00281221, VR::OW, {0, 2, 0, 9000, 1, 2, 60000, 2, 1, 0, 0});
    } else {
        Set_Palettes(image, 0x00281201, VR::OW, {0, 9000, 20000, 30000, 40000, 60000});
    }
    return In(Syntax::Explicit_Little, image);
}

File_Set Enhanced(double second_slope) {
    const std::vector<DICOM_Builder> frames = {DICOM_Frame_Groups(5, 1), DICOM_Frame_Groups(7, second_slope)};
    return In(Syntax::Explicit_Little,
              DICOM_Header(3, 1, 2).bits(1, 1).sequence(0x52009230, frames).pixel_bytes({0x35}));
}

File_Set Colour(std::string_view syntax, std::string_view photometric, int planar, size_t bytes) {
    return In(syntax,
              DICOM_Colour(photometric, 2, 1, 2).us(0x00280006, planar).raw(0x7FE00010, VR::OW, Stream(bytes, 90)));
}

constexpr Frame_Layout Grey{8, 8, 1, 16, 12};
constexpr Frame_Layout RGB{8, 8, 3, 8, 8};

Stream Lossless(const Test_Frame& frame) { return Encode_JPEG_Lossless(frame); }
Stream DCT(const Test_Frame& frame) { return Encode_JPEG_DCT(frame); }
Stream LS(const Test_Frame& frame) { return Encode_JPEG_LS(frame); }
Stream Wavelet(const Test_Frame& frame) { return Encode_JPEG_2000(frame); }

const Seed Seeds[] = {
    {"dicom_explicit", [] { return In(Syntax::Explicit_Little, Nested()); }},
    {"dicom_implicit", [] { return In(Syntax::Implicit_Little, Nested()); }},
    {"dicom_big", [] { return In(Syntax::Explicit_Big, Nested()); }},
    {"dicom_deflated", [] { return In(Syntax::Deflated, DICOM_Grey()); }},
    {"dicom_bare", [] { return DICOM_Files(DICOM_Grey().Data_Set(Mode::Explicit_VR)); }},
    {"dicom_unended_sequence",
     [] { return DICOM_Files(Without_First_Sequence_Delimiter(Nested().File(Syntax::Explicit_Big))); }},
    {"dicom_two_sets",
     [] { return DICOM_Files(DICOM_Grey().File().raw(File_Builder::End, Nested().File().content())); }},
    {"acr_nema_big", [] { return DICOM_Files(ACR_NEMA_Grey().Data_Set(Mode::Big_Endian)); }},
    {"acr_nema_packed", [] { return DICOM_Files(ACR_NEMA_Grey().bits(12, 12).Data_Set(Mode::Implicit_Little)); }},
    {"papyrus", [] { return DICOM_Files(Papyrus_File()); }},
    {"dicom_planar", [] { return Colour(Syntax::Explicit_Big, "RGB", 1, 12); }},
    {"dicom_ybr_422", [] { return Colour(Syntax::Explicit_Little, "YBR_FULL_422", 0, 8); }},
    {"dicom_palette", [] { return Palette(false); }},
    {"dicom_segmented_palette", [] { return Palette(true); }},
    {"dicom_enhanced", [] { return Enhanced(1); }},
    {"dicom_enhanced_differing", [] { return Enhanced(2); }},
    {"dicom_enhanced_few_items", [] { return In(Syntax::Explicit_Little, DICOM_Enhanced_Few_Items()); }},
    {"dicom_enhanced_timed_middle", [] { return In(Syntax::Explicit_Little, DICOM_Enhanced_Timed_Middle()); }},
    {"dicom_enhanced_timed_middle_divided", [] { return In(Syntax::Explicit_Little, DICOM_Enhanced_Timed_Middle(2)); }},
    {"dicom_decimal_commas", [] { return In(Syntax::Explicit_Little, DICOM_Decimal_Commas()); }},
    {"dicom_rle", [] { return Compressed(Syntax::RLE, RGB, Encode_RLE); }},
    {"dicom_jpeg_lossless", [] { return Compressed(Syntax::JPEG_Lossless, Grey, Lossless); }},
    {"dicom_jpeg_8", [] { return Compressed(Syntax::JPEG_Baseline, RGB, DCT); }},
    {"dicom_jpeg_12", [] { return Compressed(Syntax::JPEG_Extended, Grey, DCT); }},
    {"dicom_jpeg_ls", [] { return Compressed(Syntax::JPEG_LS, Grey, LS); }},
    {"dicom_jpeg_2000", [] { return Compressed(Syntax::JPEG_2000, Grey, Wavelet); }},
    {"dicom_htj2k",
     [] {
         const std::vector<Stream> frames = {High_Throughput_Streams()[0].stream, High_Throughput_Streams()[0].stream};
         return In(Syntax::HTJ2K_Lossless,
                   DICOM_Header_For(High_Throughput_Streams()[0].frame.layout, 2).fragments(frames));
     }},
    {"dicom_pmsct", [] { return In(Syntax::Explicit_Little, DICOM_Elscint("PMSCT_RLE1")); }},
};

}  // namespace
}  // namespace pelm::test
