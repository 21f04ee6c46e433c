#include "dicom/data_element.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dicom/internal.h"
#include "dicom/value_encoding.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using Mode = NEMA_Transfer_Mode;
using Status = NEMA_Data_Element::Status;

constexpr uint16_t Meta_Group = 0x0002;
constexpr DICOM_Tag Reversed_Item_Tag = 0xFEFF00E0;
constexpr DICOM_Tag Request_Attributes_Tag = 0x00400275;

/// Item tags whose high bytes some software turned into '?', in either byte order.
constexpr std::array<DICOM_Tag, 2> Damaged_Item_Tags{0x3F3F3F00, 0x3F3F003F};

/// What is left of the mode in group FFFE, which has no VR and to which the lower quirk codes do not apply.
constexpr Mode Delimiter_Mode_Mask = Mode::Big_Endian | Mode::GE_Private | Mode::Fuji;

/// The longest header, and the first four bytes of the value, which some repairs look at.
constexpr int64_t Look_Ahead = 16;
constexpr int64_t Scan_Block = 64 * 1024;

/// Some GE writers state a length of 13 for a value of 10 bytes.
constexpr int32_t GE_Stated_Length = 13;
constexpr int32_t GE_True_Length = 10;

/// Decodes one header from a look-ahead, so that the input is read once and moved once.
class Header_Reader {
public:
    Header_Reader(Input& input, Mode mode, int64_t limit)
        : input_(input), context_(input.Context()), start_(input.Position()), limit_(limit), mode_(mode) {
        if (auto ahead = input.Peek_View(std::min(Look_Ahead, input.Left()))) {
            ahead_ = std::move(*ahead);
            peeked_ = ahead_.size();
        }
    }

    NEMA_Data_Element Read() { return Finish(Read_Tag() && Read_After_Tag()); }
    NEMA_Data_Element Read_Fuji() { return Finish(Read_Fuji_Header()); }

private:
    NEMA_Data_Element Finish(bool read) {
        if (header_.tag() == Reversed_Item_Tag) {
            header_.status = Status::Wrong_Byte_Order;
        } else if (read) {
            header_.status = Status::Read;
        }
        if (!Take_Header()) header_.status = Status::Failed;
        return header_;
    }

    /// Moves past the header, which counts as read from here on.
    bool Take_Header() {
        if (!peeked_) return input_.Seek(start_ + at_);
        input_.Take_Peeked(at_, *std::exchange(peeked_, std::nullopt));
        return true;
    }

    template <class T>
    std::optional<T> Peek() const {
        if (!ahead_.has(at_, sizeof(T))) return std::nullopt;
        return Util_Read<T>(Byte_Order_Of(mode_), ahead_.span().data() + at_);
    }

    /// Takes the next field, or gives the end-of-file message.
    template <class T>
    bool Take(T& field) {
        const auto value = Peek<T>();
        if (!value) {
            static_cast<void>(input_.Require(start_ + at_, sizeof(T)));
            return false;
        }
        field = *value;
        at_ += sizeof(T);
        return true;
    }

    bool Fail(const char* what, Level level = Level::Trace_5) const {
        Error_Fct(context_, level, "NEMA_Get_Data_Element() --> failed to read %s", what);
        return false;
    }

    bool Letters_At(int64_t at) const {
        return ahead_.has(at, 2) && Is_Upper(ahead_.get<char>(at)) && Is_Upper(ahead_.get<char>(at + 1));
    }

    bool Take_Tag(Level group_failure) {
        if (!Take(header_.group)) return Fail("group", group_failure);
        if (!Take(header_.element)) return Fail("element");
        DICOM_TRACE(context_, Level::Trace_5, "--> reading (%04x,%04x)", header_.group, header_.element);
        return true;
    }

    bool Read_Tag() {
        if (ahead_.has(0, 2) && ahead_.u16(0) == Meta_Group) {
            mode_ = Quirk_Of(mode_) | (Letters_At(4) ? Mode::Explicit_VR : Mode::Implicit_Little);
        }
        if (!Take_Tag(Level::Trace_2)) return false;

        if (std::ranges::find(Damaged_Item_Tags, header_.tag()) != Damaged_Item_Tags.end()) {
            Report_Warning(context_, "Fix Philips bug: tag (3F3F,003F) replaced by (FFFE,E000)");
            Set_Tag(Item_Tag);
        }
        if (header_.group == Delimiter_Group) mode_ &= Delimiter_Mode_Mask;
        if (header_.tag() == Pixel_Data_Tag && !Has(mode_, Mode::Explicit_VR) && ahead_.matches(at_, "OB")) {
            mode_ |= Mode::Explicit_VR;
            Report_Warning(context_, "Pixel data is \"Explicit VR\" in an \"Implicit VR\" file");
        }
        return true;
    }

    bool Read_After_Tag() {
        if (!Has(mode_, Mode::Explicit_VR)) return Take_Length() && Check_And_Repair();
        if (ahead_.has(at_, 2) && !Letters_At(at_) && !ahead_.matches(at_, "??") && !ahead_.matches(at_, "xx")) {
            return Read_Implicit_After_All();
        }
        if (!Take_VR()) return false;

        uint16_t word = 0;
        if (!Take(word)) return Fail_Length();
        if (!NEMA_Has_Long_Length(header_.vr)) {
            header_.length = word;
            return Check_And_Repair();
        }
        if (word != 0 && header_.tag() == Request_Attributes_Tag && header_.vr != VR::OX) {
            Report_Warning(context_, "Fix Siemens bug: tag (0040,0275) is skipped");
            Set_Tag(Invalid_Tag);
            header_.vr = VR::OB;
            header_.length = word;
            return true;
        }
        return Take_Length() && Check_And_Repair();
    }

    bool Read_Implicit_After_All() {
        if (!Take_Length() || header_.length < Undefined_Length || Beyond_Limit()) return false;
        DICOM_TRACE(context_, Level::Trace_4, "[%06X] --> (%04x,%04x) BUG! lenght:%08X (%d)",
                    static_cast<unsigned>(start_), header_.group, header_.element, header_.length, header_.length);
        return true;
    }

    bool Read_Fuji_Header() {
        mode_ = Quirk_Of(mode_);
        if (!Take_Tag(Level::Trace_5)) return false;
        if (header_.group != Delimiter_Group && !Take_VR()) return false;
        return Take_Length() && Check_Limit() && Accept();
    }

    void Set_Tag(DICOM_Tag tag) {
        header_.group = static_cast<uint16_t>(tag >> 16);
        header_.element = static_cast<uint16_t>(tag);
    }

    bool Take_VR() {
        char first = 0;
        char second = 0;
        if (!Take(first)) return Fail("VR byte[0]");
        if (!Take(second)) return Fail("VR byte[1]");
        header_.vr = Make_VR(first, second);
        return true;
    }

    bool Fail_Length() const {
        Error_Fct(context_, Level::Trace_5, "NEMA_Get_Data_Element() --> failed to read size (VR:%s)",
                  VR_Text(header_.vr, '0').data());
        return false;
    }

    /// A file may end right after the tag of its last delimiter.
    bool Take_Length() {
        if (Take(header_.length)) return true;
        return Fail_Length() || header_.tag() == Item_Delimiter_Tag || header_.tag() == Sequence_Delimiter_Tag;
    }

    bool Beyond_Limit() const { return limit_ > 0 && header_.length >= limit_; }

    bool Check_Limit() const {
        if (!Beyond_Limit()) return true;
        Error_Fct(context_, Level::Trace_5, "NEMA_Get_Data_Element() --> failed size to big (=%08X)", header_.length);
        return false;
    }

    bool Check_And_Repair() {
        if (!Check_Limit()) return false;
        if (Repair_GE_Length()) return true;
        Warn_If_Odd();
        Repair_ROGAN_Item();
        if (Repair_Siemens_UL()) return true;
        return Measure_Bare_JPEG() && Accept();
    }

    bool Accept() const {
        if (header_.length < Undefined_Length) return false;
        DICOM_TRACE(context_, Level::Trace_4, "[%06X] --> (%04x,%04x) VR:%s lenght:%08X (%d)",
                    static_cast<unsigned>(start_), header_.group, header_.element, VR_Text(header_.vr, '0').data(),
                    header_.length, header_.length);
        return true;
    }

    bool Repair_GE_Length() {
        if (header_.length != GE_Stated_Length || Quirk_Of(mode_) != Mode::GE) return false;
        Report_Warning(context_, "Fix GE bug: lenght from 13 to 10 in tag (%04x,%04x)", header_.group, header_.element);
        header_.length = GE_True_Length;
        return true;
    }

    void Warn_If_Odd() const {
        if (header_.length % 2 == 0 || header_.length == Undefined_Length) return;
        Report_Warning(context_, "tag lenght is odd in tag (%04x,%04x)", header_.group, header_.element);
        if (Quirk_Of(mode_) != Mode::GE) return;
        Error_Fct(context_, Warning_Level,
                  MARK_YELLOW " Oups! We assumed this was a GE 13/10 bug, it no longer appears that way");
        Error_Fct(context_, Warning_Level, MARK_YELLOW " Please contact Pelmarinth for further assistance.");
    }

    /// Dormant for as long as `Delimiter_Mode_Mask` drops this quirk from item tags.
    void Repair_ROGAN_Item() {
        if (header_.tag() != Item_Tag || Quirk_Of(mode_) != Mode::ROGAN) return;
        if (header_.length <= 0 || start_ + at_ + header_.length <= limit_) return;
        Report_Warning(context_, "Fix GE ROGAN LIB bug: lenght from 0x%08x to 0x%08x in tag (%04x,%04x)",
                       header_.length, header_.length - 8, header_.group, header_.element);
        header_.length -= 8;
    }

    bool Repair_Siemens_UL() {
        if (header_.group != 0x0009 || header_.vr != VR::UL || header_.length != 6) return false;
        if (!ahead_.matches(at_, "    ")) return false;
        Report_Warning(context_, "Fix Siemens bug: lenght changed from 6 to 4 in tag (%04x,%04x)", header_.group,
                       header_.element);
        header_.vr = VR::CS;
        header_.length = 4;
        return true;
    }

    /// Pixel data of undefined length that is a JPEG stream, with no item around it, ends at its end-of-image marker.
    bool Measure_Bare_JPEG() {
        if (header_.tag() != Pixel_Data_Tag || header_.length != Undefined_Length) return true;
        const auto first = Peek<uint32_t>();
        if (first != 0xE0FFD8FF && first != 0xFFD8FFE0) return true;

        const auto length = Length_Through(first == 0xE0FFD8FF ? 0xD9FF : 0xFFD9);
        if (!length) return false;
        header_.length = *length;
        Report_Warning(context_, "Fix Siemens bug: lenght changed from -1 to %d in tag (%04x,%04x)", header_.length,
                       header_.group, header_.element);
        return true;
    }

    /// The length of the value up to and including the first `marker` at an even offset.
    std::optional<int32_t> Length_Through(uint16_t marker) {
        ahead_ = {};  // a view, which the reads of the scan may overwrite
        if (!Take_Header()) return std::nullopt;
        for (int64_t scanned = 0; scanned < limit_ && !input_.At_End(); scanned += Scan_Block) {
            const auto block = input_.Read_Up_To(Scan_Block, Byte_Order_Of(mode_));
            if (!block) break;
            for (int64_t at = 0; block->has(at, 2) && scanned + at < limit_; at += 2) {
                if (block->u16(at) == marker) return Narrow<int32_t>(scanned + at + 2);
            }
        }
        return std::nullopt;
    }

    Input& input_;
    Window_Handle context_;
    int64_t start_;
    int64_t limit_;
    Mode mode_;
    Bytes ahead_;                    ///< a view of the input's memory: valid until its next read
    std::optional<int64_t> peeked_;  ///< the size of `ahead_` until the header is taken, unless the look failed
    int64_t at_ = 0;
    NEMA_Data_Element header_;
};

template <class T>
std::optional<T> Read_Number(Input& input, Mode mode) {
    const auto bytes = input.Read(sizeof(T), Byte_Order_Of(mode));
    return bytes ? std::optional(bytes->get<T>(0)) : std::nullopt;
}

}  // namespace

bool NEMA_Has_Long_Length(VR vr) {
    using enum VR;
    switch (vr) {
        case OB:
        case OD:
        case OF:
        case OL:
        case OV:
        case OW:
        case OX:
        case SQ:
        case SV:
        case UC:
        case UN:
        case UR:
        case UT:
        case UV: return true;
        default: return false;
    }
}

NEMA_Data_Element NEMA_Get_Data_Element(Input& input, Mode mode, int64_t limit) {
    DICOM_TRACE(input.Context(), Level::Trace_4, "in NEMA_Get_Data_Element(mode:%04X)", To_Number(mode));
    return Header_Reader(input, mode, limit).Read();
}

NEMA_Data_Element NEMA_Get_Data_Element_Fuji(Input& input, Mode mode, int64_t limit) {
    DICOM_TRACE(input.Context(), Level::Trace_2, "in NEMA_Get_Data_Element_Fuji(mode:%04X)", To_Number(mode));
    return Header_Reader(input, mode, limit).Read_Fuji();
}

std::optional<Bytes> NEMA_Read_Buffer(Input& input, Mode mode, int64_t count) {
    const Byte_Order order = Byte_Order_Of(mode & Mode::Big_Endian);
    if (!Has(mode, Mode::Swapped_Bytes)) return input.Read(count, order);

    auto buffer = input.Read_Buffer(count, "buf");
    if (!buffer) return std::nullopt;
    Reorder_Fields(buffer->writable(), 2, Byte_Order::Big);
    return buffer->bytes(order);
}

std::optional<Bytes> NEMA_Read_View(Input& input, Mode mode, int64_t count) {
    if (Has(mode, Mode::Swapped_Bytes)) return NEMA_Read_Buffer(input, mode, count);
    return input.Read_View(count, Byte_Order_Of(mode & Mode::Big_Endian));
}

std::optional<std::string> NEMA_Read_String(Input& input, Mode mode, int64_t count) {
    const auto bytes = NEMA_Read_Buffer(input, mode, count);
    return bytes ? std::optional(bytes->text(0, count)) : std::nullopt;
}

std::optional<int16_t> NEMA_Read_Short(Input& input, Mode mode) { return Read_Number<int16_t>(input, mode); }
std::optional<int32_t> NEMA_Read_Short_To_Int(Input& input, Mode mode) { return Read_Number<int16_t>(input, mode); }
std::optional<int32_t> NEMA_Read_Long(Input& input, Mode mode) { return Read_Number<int32_t>(input, mode); }
std::optional<int32_t> NEMA_Read_Int32(Input& input, Mode mode) { return Read_Number<int32_t>(input, mode); }
std::optional<float> NEMA_Read_Float(Input& input, Mode mode) { return Read_Number<float>(input, mode); }
std::optional<double> NEMA_Read_Double(Input& input, Mode mode) { return Read_Number<double>(input, mode); }

bool NEMA_Skip(Input& input, int64_t count) {
    DICOM_TRACE(input.Context(), Level::Trace_5, "in NEMA_Skip(size:%d)", Saturate<int>(count));
    return count == Undefined_Length || input.Skip(count);
}

}  // namespace pelm
