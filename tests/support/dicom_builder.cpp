#include "support/dicom_builder.h"

#include <algorithm>
#include <string>

#include "foundation/format.h"

namespace pelm::test {
namespace {

using Mode = NEMA_Transfer_Mode;
constexpr size_t End = File_Builder::End;

constexpr uint32_t Item = 0xFFFEE000;
constexpr uint32_t Item_End = 0xFFFEE00D;
constexpr uint32_t Sequence_End = 0xFFFEE0DD;
constexpr uint32_t Pixel_Data = 0x7FE00010;
constexpr int64_t Undefined = -1;

bool Is_One_Of(VR vr, std::initializer_list<VR> choices) { return std::ranges::count(choices, vr) != 0; }

size_t Unit_Size(VR vr) {
    if (Is_One_Of(vr, {VR::US, VR::SS, VR::OW, VR::AT})) return 2;
    if (Is_One_Of(vr, {VR::UL, VR::SL, VR::FL, VR::OF, VR::OL})) return 4;
    return Is_One_Of(vr, {VR::FD, VR::OD, VR::OV}) ? 8 : 1;
}

/// An item or a delimiter has no VR.
void Write_Header(File_Builder& out, Mode mode, uint32_t tag, VR vr, int64_t length) {
    out.order(Byte_Order_Of(mode)).i16(End, static_cast<int>(tag >> 16)).i16(End, static_cast<int>(tag & 0xFFFF));
    if (vr == VR::None || !Has(mode, Mode::Explicit_VR)) {
        out.i32(End, length);
    } else if (Is_One_Of(vr,
                         {VR::OB, VR::OD, VR::OF, VR::OL, VR::OV, VR::OW, VR::SQ, VR::UC, VR::UN, VR::UR, VR::UT})) {
        out.text(End, VR_Text(vr).data()).i16(End, 0).i32(End, length);
    } else {
        out.text(End, VR_Text(vr).data()).i16(End, static_cast<int>(length));
    }
}

/// Replaces the length that ends at `start` by that of all that has been written since.
void Write_Length_Since(File_Builder& out, Mode mode, size_t start) {
    out.order(Byte_Order_Of(mode)).i32(start - 4, static_cast<int64_t>(out.size() - start));
}

/// A deflate stream of stored blocks.
void Write_Deflated(File_Builder& out, std::span<const uint8_t> rest) {
    do {
        const size_t count = std::min<size_t>(rest.size(), UINT16_MAX);
        out.u8(End, count == rest.size() ? 1 : 0).i16(End, static_cast<int>(count)).i16(End, ~static_cast<int>(count));
        out.raw(End, rest.first(count));
        rest = rest.subspan(count);
    } while (!rest.empty());
}

Mode Mode_Of(std::string_view syntax) {
    if (syntax == Syntax::Implicit_Little || syntax == Syntax::GE_Private) return Mode::Implicit_Little;
    return syntax == Syntax::Explicit_Big ? Mode::Explicit_VR | Mode::Big_Endian : Mode::Explicit_VR;
}

}  // namespace

DICOM_Builder& DICOM_Builder::text(uint32_t tag, VR vr, std::string_view value) {
    Byte_Run bytes(value.begin(), value.end());
    if (bytes.size() % 2 != 0 && vr != VR::UI) bytes.push_back(' ');
    return raw(tag, vr, std::move(bytes));
}

DICOM_Builder& DICOM_Builder::numbers(uint32_t tag, VR vr, const std::vector<double>& values) {
    if (vr == VR::DS || vr == VR::IS) {
        std::string joined;
        for (const double value : values) joined += String_Format("%s%.9g", joined.empty() ? "" : "\\", value);
        return text(tag, vr, joined);
    }
    File_Builder bytes;
    for (const double value : values) {
        if (vr == VR::FL || vr == VR::OF) {
            bytes.f32(End, value);
        } else if (vr == VR::FD || vr == VR::OD) {
            bytes.f64(End, value);
        } else if (const auto whole = static_cast<int64_t>(value); vr == VR::AT) {
            bytes.i16(End, static_cast<int>(whole >> 16)).i16(End, static_cast<int>(whole & 0xFFFF));
        } else {
            const size_t end = bytes.size() + Unit_Size(vr);
            bytes.i32(End, whole).resize(end);
        }
    }
    return raw(tag, vr, bytes.content());
}

DICOM_Builder& DICOM_Builder::raw(uint32_t tag, VR vr, Byte_Run value) {
    if (value.size() % 2 != 0) value.push_back(0);
    elements_[tag] = {.vr = vr, .value = std::move(value)};
    return *this;
}

DICOM_Builder& DICOM_Builder::sequence(uint32_t tag, std::vector<DICOM_Builder> items, Length length, VR vr) {
    elements_[tag] = {.vr = vr, .items = std::move(items), .length = length};
    return *this;
}

DICOM_Builder& DICOM_Builder::erase(uint32_t tag) {
    elements_.erase(tag);
    return *this;
}

DICOM_Builder& DICOM_Builder::size(int columns, int rows, int frames) {
    us(0x00280010, rows).us(0x00280011, columns);
    return frames > 1 ? text(0x00280008, VR::IS, std::to_string(frames)) : erase(0x00280008);
}

DICOM_Builder& DICOM_Builder::bits(int allocated, int stored, bool is_signed) {
    return us(0x00280100, allocated)
        .us(0x00280101, stored)
        .us(0x00280102, stored - 1)
        .us(0x00280103, is_signed ? 1 : 0);
}

DICOM_Builder& DICOM_Builder::photometric(std::string_view interpretation, int samples) {
    return us(0x00280002, samples).text(0x00280004, VR::CS, interpretation);
}

DICOM_Builder& DICOM_Builder::pixel_bytes(const std::vector<int>& values) {
    return raw(Pixel_Data, VR::OB, Byte_Run(values.begin(), values.end()));
}

DICOM_Builder& DICOM_Builder::pixel_words(const std::vector<int>& values) {
    return raw(Pixel_Data, VR::OW, File_Builder().words(0, values).content());
}

DICOM_Builder& DICOM_Builder::fragments(const std::vector<Byte_Run>& parts, const std::vector<size_t>& frame_starts) {
    constexpr size_t Item_Header_Size = 8;
    const size_t first = Item_Header_Size + 4 * frame_starts.size();
    File_Builder value;
    Write_Header(value, Mode::Implicit_Little, Item, VR::None, 4 * std::ssize(frame_starts));
    value.resize(first);

    std::vector<int64_t> offsets;
    for (const Byte_Run& part : parts) {
        offsets.push_back(static_cast<int64_t>(value.size() - first));
        Write_Header(value, Mode::Implicit_Little, Item, VR::None, (std::ssize(part) + 1) / 2 * 2);
        value.raw(End, part);
        if (part.size() % 2 != 0) value.u8(End, 0);
    }
    for (size_t i = 0; i < frame_starts.size(); ++i) value.i32(Item_Header_Size + 4 * i, offsets.at(frame_starts[i]));
    elements_[Pixel_Data] = {.vr = VR::OB, .value = value.content(), .length = Length::Undefined};
    return *this;
}

void DICOM_Builder::Write_Items(File_Builder& out, const Element& element, Mode mode) {
    for (const DICOM_Builder& item : element.items) {
        Write_Header(out, mode, Item, VR::None, Undefined);
        const size_t start = out.size();
        item.Write(out, mode);
        if (element.length == Length::Defined) {
            Write_Length_Since(out, mode, start);
        } else {
            Write_Header(out, mode, Item_End, VR::None, 0);
        }
    }
}

void DICOM_Builder::Write(File_Builder& out, Mode mode) const {
    for (const auto& [tag, element] : elements_) {
        const bool is_defined = element.length == Length::Defined;
        Write_Header(out, mode, tag, element.vr, is_defined ? std::ssize(element.value) : Undefined);
        const size_t start = out.size();
        if (const size_t unit = Unit_Size(element.vr); unit > 1 && Has(mode, Mode::Big_Endian)) {
            Byte_Run swapped = element.value;
            Reorder_Fields(swapped, unit, Byte_Order::Big);
            out.raw(End, swapped);
        } else {
            out.raw(End, element.value);
        }

        const Mode inner = element.vr == VR::UN ? Mode::Implicit_Little : mode;
        Write_Items(out, element, inner);
        if (!is_defined) {
            Write_Header(out, inner, Sequence_End, VR::None, 0);
        } else if (!element.items.empty()) {
            Write_Length_Since(out, mode, start);
        }
    }
}

File_Builder DICOM_Builder::Data_Set(Mode mode) const {
    File_Builder out;
    Write(out, mode);
    return out;
}

File_Builder DICOM_Builder::File(std::string_view transfer_syntax, size_t preamble) const {
    DICOM_Builder meta;
    meta.raw(0x00020001, VR::OB, {0, 1}).text(0x00020010, VR::UI, transfer_syntax);
    const auto copy_UID = [&](uint32_t from, uint32_t to) {
        if (elements_.contains(from)) meta.elements_[to] = elements_.at(from);
    };
    copy_UID(0x00080016, 0x00020002);
    copy_UID(0x00080018, 0x00020003);
    meta.numbers(0x00020000, VR::UL, {static_cast<double>(meta.Data_Set(Mode::Explicit_VR).size())});

    File_Builder out;
    meta.Write(out.text(preamble, "DICM"), Mode::Explicit_VR);
    if (transfer_syntax == Syntax::Deflated) {
        Write_Deflated(out, Data_Set(Mode::Explicit_VR).content());
    } else {
        Write(out, Mode_Of(transfer_syntax));
    }
    return out;
}

DICOM_Builder DICOM_Image(int columns, int rows, int frames) {
    DICOM_Builder image;
    image
        .text(0x00080016, VR::UI, "1.2.840.10008.5.1.4.1.1.2")  // SOP class
        .text(0x00080018, VR::UI, "2.25.1")                     // SOP instance
        .text(0x00080020, VR::DA, "20190305")                   // study date and time
        .text(0x00080030, VR::TM, "102005")
        .text(0x00080060, VR::CS, "CT")
        .text(0x00100010, VR::PN, "DOE^JANE")
        .text(0x00100020, VR::LO, "ID-42")
        .text(0x00200011, VR::IS, "3")  // series and image number
        .text(0x00200013, VR::IS, "7")
        .numbers(0x00200032, VR::DS, {-10, -20, 30})  // position, directions, spacing
        .numbers(0x00200037, VR::DS, {1, 0, 0, 0, 1, 0})
        .numbers(0x00280030, VR::DS, {0.75, 0.5})
        .photometric("MONOCHROME2")
        .size(columns, rows, frames)
        .bits(16, 16, true);
    return image;
}

}  // namespace pelm::test
