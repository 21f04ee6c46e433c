#include "support/formats/decoded_files.h"

#include "support/formats/dicom_files.h"
#include "support/formats/elscint_files.h"
#include "support/formats/philips_files.h"
#include "support/formats/picker_iq_files.h"
#include "support/streams.h"

namespace pelm::test {
namespace {

/// Bits stored 12 in the header, while the stream codes all 16 bits of each sample, as lossy writers do.
const std::vector<int> Unsigned_Values = {0, 993, 4095, 5089, 65535, 4096};
// Narrow enough for the coherence repair, which would take the full signed range for a wrong byte order.
const std::vector<int> Signed_Values = {-5000, -2049, 0, 5089, 2048, -1};

template <bool Signed>
File_Set DICOM_Wider_Stream(std::string_view syntax, Stream (*encode)(const Test_Frame&)) {
    const Test_Frame frame{{3, 2, 1, 16, 16, Signed}, Signed ? Signed_Values : Unsigned_Values};
    const Frame_Layout declared{3, 2, 1, 16, 12, Signed};
    return DICOM_Files(DICOM_Header_For(declared, 1).fragments({encode(frame)}).File(syntax));
}

Stream Lossless(const Test_Frame& frame) { return Encode_JPEG_Lossless(frame); }
Stream LS(const Test_Frame& frame) { return Encode_JPEG_LS(frame); }
Stream Wavelet(const Test_Frame& frame) { return Encode_JPEG_2000(frame); }

/// Sums clamped to -1024 in the first row and to 4096 in the second, in a header of 12 signed bits.
File_Set MRH1_Extremes() {
    std::vector<uint8_t> deltas(17, 0x40);  // -64 each
    deltas.resize(256);
    deltas.resize(256 + 66, 0x3F);  // +63 each
    return Philips_File(MRH1_File(deltas));
}

/// A row that climbs to 4095 and then to 4096, which the reader keeps, in a header of 12 unsigned bits.
File_Set Elscint_Extremes() {
    return {{{"slice", Elscint_Coded(6, {{1, 0, 0xFF, 0x0F, 4, 0, 0x01, 0x01, 0, 0x7F, 7, 0}, {}})}}};
}

/// Absolute -8192 and 8191 and a run of air in an MR image, which the header gives 12 unsigned bits.
File_Set Picker_MR_Extremes() {
    const std::vector<int> words = {0xA000, 0x9FFF, 0xC003, 0x8000};
    const Picker_Keywords keywords = {{"MODAL", "MR"}, {"RCNMTRX", "4"}, {"F_CMPRS", "1"}};
    return {{{"image", Picker_Header(keywords).i32(1024, std::ssize(words)).words(1028, words)}}};
}

File_Set JPEG_2000_Wide() { return DICOM_Wider_Stream<false>(Syntax::JPEG_2000, Wavelet); }
File_Set JPEG_2000_Wide_Signed() { return DICOM_Wider_Stream<true>(Syntax::JPEG_2000, Wavelet); }
File_Set JPEG_Lossless_Wide() { return DICOM_Wider_Stream<false>(Syntax::JPEG_Lossless, Lossless); }
File_Set JPEG_LS_Wide() { return DICOM_Wider_Stream<false>(Syntax::JPEG_LS, LS); }
File_Set RLE_Wide() { return DICOM_Wider_Stream<false>(Syntax::RLE, Encode_RLE); }

const Seed Seeds[] = {
    {"dicom_jpeg_2000_wide", JPEG_2000_Wide},
    {"dicom_jpeg_2000_wide_signed", JPEG_2000_Wide_Signed},
    {"dicom_jpeg_lossless_wide", JPEG_Lossless_Wide},
    {"dicom_jpeg_ls_wide", JPEG_LS_Wide},
    {"dicom_rle_wide", RLE_Wide},
    {"mrh1_extremes", MRH1_Extremes},
    {"elscint_extremes", Elscint_Extremes, Seed::Kind::Unchecked},
    {"picker_mr_extremes", Picker_MR_Extremes, Seed::Kind::Unchecked},
};

}  // namespace

const std::vector<Decoded_File>& Decoded_Files() {
    static const std::vector<Decoded_File> files = {
        {"JPEG-2000", JPEG_2000_Wide, 0, 65535, Unsigned_Values},
        {"signed JPEG-2000", JPEG_2000_Wide_Signed, -5000, 5089, Signed_Values},
        {"lossless JPEG", JPEG_Lossless_Wide, 0, 65535, Unsigned_Values},
        {"JPEG-LS", JPEG_LS_Wide, 0, 65535, Unsigned_Values},
        {"RLE", RLE_Wide, 0, 65535, Unsigned_Values},
        {"Philips MRH1", MRH1_Extremes, -1024, 4096},
        {"Elscint CT", Elscint_Extremes, 0, 4096},
        {"compressed Picker MR", Picker_MR_Extremes, -8192, 8191},
    };
    return files;
}

}  // namespace pelm::test
