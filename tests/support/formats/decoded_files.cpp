#include "support/formats/decoded_files.h"

#include "support/formats/dicom_files.h"
#include "support/formats/elscint_files.h"
#include "support/formats/ge_files.h"
#include "support/formats/philips_files.h"
#include "support/formats/picker_iq_files.h"
#include "support/formats/signa_files.h"
#include "support/streams.h"

namespace pelm::test {
namespace {

/// Bits stored 12 in the header, while the stream codes all 16 bits of each sample, as lossy writers do. Only a lossy
/// syntax keeps what lies above the high bit.
const std::vector<int> Unsigned_Values = {0, 993, 4095, 5089, 65535, 4096};
// Narrow enough for the coherence repair, which would take the full signed range for a wrong byte order.
const std::vector<int> Signed_Values = {-5000, -2049, 0, 5089, 2048, -1};

template <bool Signed>
File_Set DICOM_Wider_Stream(std::string_view syntax, Stream (*encode)(const Test_Frame&)) {
    const Test_Frame frame{{3, 2, 1, 16, 16, Signed}, Signed ? Signed_Values : Unsigned_Values};
    const Frame_Layout declared{3, 2, 1, 16, 12, Signed};
    return DICOM_Files(DICOM_Header_For(declared, 1).fragments({encode(frame)}).File(syntax));
}

/// Bits stored 8 under a high bit of 11, so that values lie 4 bits up in their words; the stream overshoots bit 11.
File_Set JPEG_2000_High_Bits() {
    const Test_Frame frame{{3, 2, 1, 16, 16, false}, {0x0FF0, 0x1100, 0, 0x0010, 0x0800, 0x1FF0}};
    const Frame_Layout declared{3, 2, 1, 16, 8, false};
    const auto image = DICOM_Header_For(declared, 1).us(0x00280102, 11).fragments({Encode_JPEG_2000(frame)});
    return DICOM_Files(image.File(Syntax::JPEG_2000_Lossy));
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

/// A first pixel at the bottom of the type, a delta and a literal, in a header of 16 signed bits.
File_Set PACE_Extremes() { return GE_File(PACE_Compressed({0x80, 0x00, 0x80, 0x7F, 0x80, 0x12, 0x34, 0x81, 5})); }

/// Absolute values above 12 bits, in a header of 12 unsigned bits.
File_Set Genesis_Compressed_Extremes() {
    Genesis genesis;
    genesis.Stored_As(3).pixels =
        File_Builder(Byte_Order::Big)
            .raw(0, {0xC0, 0x3F, 0xFF, 0xC0, 0, 0, 0x00, 0x05, 0xC0, 0x10, 0x00, 0x01, 0x01, 0x01});
    return Signa_Files(genesis.File());
}

/// The largest absolute value and a step up from 0, in a header of 12 unsigned bits.
File_Set CT9800_Extremes() { return GE_File(CT9800_File(2, {}, {0x7F, 0xFF, 0x00, 0x00, 0x85, 0x10, 0x00})); }

/// Escaped words above 12 bits and a step, in a DICOM header of 12 bits.
template <bool Signed>
File_Set PMSCT_Extremes() {
    const std::vector<uint8_t> code = Signed ? std::vector<uint8_t>{0x5A, 0x18, 0xFC, 0x5A, 0x88, 0x13, 0x01}
                                             : std::vector<uint8_t>{0x5A, 0xFF, 0x7F, 0x5A, 0x00, 0x00, 0x05};
    const DICOM_Builder image = DICOM_Elscint("PMSCT_RLE1").bits(16, 12, Signed).raw(0x07A1100A, VR::OB, code);
    return DICOM_Files(image.File(Syntax::Explicit_Little));
}

File_Set JPEG_2000_Wide() { return DICOM_Wider_Stream<false>(Syntax::JPEG_2000_Lossy, Wavelet); }
File_Set JPEG_2000_Wide_Signed() { return DICOM_Wider_Stream<true>(Syntax::JPEG_2000_Lossy, Wavelet); }
File_Set JPEG_LS_Near_Wide() { return DICOM_Wider_Stream<false>(Syntax::JPEG_LS_Near, LS); }
File_Set JPEG_Lossless_Wide() { return DICOM_Wider_Stream<false>(Syntax::JPEG_Lossless, Lossless); }
File_Set JPEG_LS_Wide() { return DICOM_Wider_Stream<false>(Syntax::JPEG_LS, LS); }
File_Set RLE_Wide() { return DICOM_Wider_Stream<false>(Syntax::RLE, Encode_RLE); }

const Seed Seeds[] = {
    {"dicom_jpeg_2000_wide", JPEG_2000_Wide},
    {"dicom_jpeg_2000_wide_signed", JPEG_2000_Wide_Signed},
    {"dicom_jpeg_lossless_wide", JPEG_Lossless_Wide},
    {"dicom_jpeg_ls_wide", JPEG_LS_Wide},
    {"dicom_jpeg_ls_near_wide", JPEG_LS_Near_Wide},
    {"dicom_rle_wide", RLE_Wide},
    {"dicom_jpeg_2000_high_bits", JPEG_2000_High_Bits},
    {"mrh1_extremes", MRH1_Extremes},
    {"elscint_extremes", Elscint_Extremes, Seed::Kind::Unchecked},
    {"picker_mr_extremes", Picker_MR_Extremes, Seed::Kind::Unchecked},
    {"pace_extremes", PACE_Extremes},
    {"genesis_compressed_extremes", Genesis_Compressed_Extremes, Seed::Kind::Unchecked},
    {"ct9800_extremes", CT9800_Extremes},
    {"pmsct_extremes", PMSCT_Extremes<false>},
    {"pmsct_extremes_signed", PMSCT_Extremes<true>},
};

}  // namespace

const std::vector<Decoded_File>& Decoded_Files() {
    static const std::vector<Decoded_File> files = {
        {"JPEG-2000", JPEG_2000_Wide, 0, 65535, Unsigned_Values},
        {"signed JPEG-2000", JPEG_2000_Wide_Signed, -5000, 5089, Signed_Values},
        {"near-lossless JPEG-LS", JPEG_LS_Near_Wide, 0, 65535, Unsigned_Values},
        {"JPEG-2000 with its bits high", JPEG_2000_High_Bits, 0, 511, {255, 272, 0, 1, 128, 511}},
        {"Philips MRH1", MRH1_Extremes, -1024, 4096},
        {"Elscint CT", Elscint_Extremes, 0, 4096},
        {"compressed Picker MR", Picker_MR_Extremes, -8192, 8191},
        {"compressed PACE", PACE_Extremes, -32768, 4660, {-32768, -32641, 4660, 4660, 4660, 4660, 4660, 4660}},
        {"compressed Genesis", Genesis_Compressed_Extremes, 0, 16383, {16383, 0, 0, 5, 4096, 4097, 4098, 4099}},
        {"CT 9800", CT9800_Extremes, 0, 32767, {32767, 0, 5, 4096}},
        {"PMSCT", PMSCT_Extremes<false>, 0, 32767, {32767, 0, 5}},
        {"signed PMSCT", PMSCT_Extremes<true>, -1000, 5001, {-1000, 5000, 5001}},
    };
    return files;
}

}  // namespace pelm::test
