#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "dicom/transfer_mode.h"
#include "dicom/vr.h"
#include "support/file_builder.h"

namespace pelm::test {

namespace Syntax {
inline constexpr std::string_view Implicit_Little = "1.2.840.10008.1.2";
inline constexpr std::string_view Explicit_Little = "1.2.840.10008.1.2.1";
inline constexpr std::string_view Deflated = "1.2.840.10008.1.2.1.99";
inline constexpr std::string_view Explicit_Big = "1.2.840.10008.1.2.2";
inline constexpr std::string_view JPEG_Baseline = "1.2.840.10008.1.2.4.50";
inline constexpr std::string_view JPEG_Extended = "1.2.840.10008.1.2.4.51";
inline constexpr std::string_view JPEG_Lossless_14 = "1.2.840.10008.1.2.4.57";
inline constexpr std::string_view JPEG_Lossless = "1.2.840.10008.1.2.4.70";
inline constexpr std::string_view JPEG_LS = "1.2.840.10008.1.2.4.80";
inline constexpr std::string_view JPEG_LS_Near = "1.2.840.10008.1.2.4.81";
inline constexpr std::string_view JPEG_2000 = "1.2.840.10008.1.2.4.90";
inline constexpr std::string_view JPEG_2000_Lossy = "1.2.840.10008.1.2.4.91";
inline constexpr std::string_view HTJ2K_Lossless = "1.2.840.10008.1.2.4.201";
inline constexpr std::string_view RLE = "1.2.840.10008.1.2.5";
inline constexpr std::string_view GE_Private = "1.2.840.113619.5.2";
}  // namespace Syntax

/// Builds a DICOM data set, to be written in any encoding. Elements may be given in any order, and one replaces an
/// earlier one of its tag. A tag is written 0x00100020 for (0010,0020).
class DICOM_Builder {
public:
    using Byte_Run = std::vector<uint8_t>;
    enum class Length { Undefined, Defined };

    /// Padded to an even length; several values are separated by backslashes.
    DICOM_Builder& text(uint32_t tag, VR vr, std::string_view value);

    /// Binary, or as text for DS and IS.
    DICOM_Builder& numbers(uint32_t tag, VR vr, const std::vector<double>& values);
    DICOM_Builder& us(uint32_t tag, int value) { return numbers(tag, VR::US, {static_cast<double>(value)}); }

    /// Given little-endian, and written in the encoding's order by the width of the VR. Padded to an even length.
    DICOM_Builder& raw(uint32_t tag, VR vr, Byte_Run value);

    /// With `VR::UN` the items are implicit and little-endian in any encoding.
    DICOM_Builder& sequence(uint32_t tag, std::vector<DICOM_Builder> items, Length length = Length::Undefined,
                            VR vr = VR::SQ);

    DICOM_Builder& erase(uint32_t tag);

    /// The size of the image; the number of frames is written only when it is above 1.
    DICOM_Builder& size(int columns, int rows, int frames = 1);
    DICOM_Builder& bits(int allocated, int stored, bool is_signed = false);
    DICOM_Builder& photometric(std::string_view interpretation, int samples = 1);

    /// Native pixel data: a byte (OB) or a word (OW) for each value. For much of it, use `raw`.
    DICOM_Builder& pixel_bytes(const std::vector<int>& values);
    DICOM_Builder& pixel_words(const std::vector<int>& values);

    /// Encapsulated pixel data. `frame_starts` are the indexes of the fragments that the offset table points to.
    DICOM_Builder& fragments(const std::vector<Byte_Run>& parts, const std::vector<size_t>& frame_starts = {});

    /// The bare data set.
    File_Builder Data_Set(NEMA_Transfer_Mode mode) const;

    /// A file with preamble and meta information. An unknown syntax is written explicit and little-endian.
    File_Builder File(std::string_view transfer_syntax = Syntax::Explicit_Little, size_t preamble = 128) const;

private:
    struct Element {
        VR vr = VR::None;
        Byte_Run value{};
        std::vector<DICOM_Builder> items{};
        Length length = Length::Defined;
    };

    void Write(File_Builder& out, NEMA_Transfer_Mode mode) const;
    static void Write_Items(File_Builder& out, const Element& element, NEMA_Transfer_Mode mode);

    std::map<uint32_t, Element> elements_;
};

/// A signed 16-bit CT image with a patient, a study and an axial geometry, but no pixel data yet.
DICOM_Builder DICOM_Image(int columns, int rows, int frames = 1);

}  // namespace pelm::test
