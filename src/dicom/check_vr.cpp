#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dicom/dictionary.h"
#include "dicom/internal.h"
#include "dicom/nesting.h"
#include "dicom/value_encoding.h"
#include "foundation/format.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

bool May_Be_Read(VR vr) {
    using enum VR;
    // clang-format off
    switch (vr) {
        case AE: case AS: case AT: case CS: case DA: case DS: case DT: case FD: case FL: case IS: case LO: case LT:
        case OB: case OD: case OF: case OL: case OV: case OW: case PN: case SH: case SL: case SQ: case SS: case ST:
        case SV: case TM: case UC: case UH: case UI: case UL: case UN: case UR: case US: case UT: case UV:
            return true;
        default:
            return false;
    }
    // clang-format on
}

bool Only(std::string_view text, std::string_view allowed) {
    return text.find_first_not_of(allowed) == std::string_view::npos;
}

/// The length of the longest value, each but the first counted with its backslash.
size_t Longest_Value(std::string_view text) {
    size_t longest = 0;
    size_t length = 0;
    for (const char character : text) {
        length = character == '\\' ? 1 : length + 1;
        longest = std::max(longest, length);
    }
    return longest;
}

VR Guess_Text(std::string_view text) {
    const size_t longest = Longest_Value(text);
    if (longest > 16) return longest <= 64 && Only(text, "0123456789.\\") ? VR::UI : VR::ST;

    const auto trimmed = String_Trim(text);
    if (longest <= 12 && Only(trimmed, "0123456789+-\\")) return VR::IS;
    if (Only(trimmed, "0123456789.+-eE\\")) return VR::DS;
    if (Only(trimmed, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_ \\")) return VR::CS;
    return text.find('\\') != std::string_view::npos ? VR::SH : VR::ST;
}

VR Guess_Binary(const Bytes& value) {
    if (value.size() == 2) return VR::SS;
    if (value.size() != 4) return VR::None;
    if (std::abs(int64_t{value.i32(0)}) <= 999999) return VR::SL;
    return std::abs(value.f32(0)) < 100000 && value.f32(0) != 0 ? VR::FL : VR::None;
}

VR Guess(const DICOM_Attribute& attribute) {
    if (attribute.length > Longest_Loaded_Value) return VR::OB;
    if (attribute.element == 0) return VR::UL;
    if (Is_Private_Creator(attribute)) return VR::LO;
    // A text is padded with NUL to an even length, as a UID is; in a value of four bytes or less it is a number's.
    std::string_view text = attribute.data;
    if (text.size() > 4) text = text.substr(0, text.find_last_not_of('\0') + 1);
    const bool printable = !text.empty() && std::ranges::all_of(text, Is_Printable);
    return printable ? Guess_Text(text) : Guess_Binary(attribute.bytes());
}

/// "US", "US or SS" or "US, SS or OW", marked up.
std::string Alternatives(std::span<const VR> vrs) {
    std::string text;
    for (size_t index = 0; index < vrs.size(); ++index) {
        if (index > 0) text += index + 1 == vrs.size() ? " or " : ", ";
        text += String_Format(MARK_BLUE "%s" MARK_BLACK, VR_Text(vrs[index]).data());
    }
    return text;
}

}  // namespace

bool DICOM_Attribute_Check_VR(Window_Handle context, DICOM_Attribute& attribute) {
    if (attribute.vr_read == VR::OX) {
        Report_Warning(context, MARKED_TAG " Explicit VR=OX is invalid!", attribute.group, attribute.element);
        attribute.vr_read = VR::OW;
        attribute.flags |= Attribute_Flag::Syntax_Error;
    }
    if (!May_Be_Read(attribute.vr_read)) attribute.vr_read = VR::None;

    if (attribute.vr_read != VR::None && attribute.entry != nullptr && attribute.entry->vr_count != 0 &&
        !DICOM_Attribute_Check_VR_Dictionary(attribute, attribute.vr_read)) {
        return false;
    }
    if (attribute.vr == VR::RT) attribute.vr = VR_For_Length(attribute.length);
    if (attribute.effective_vr() != VR::None) return true;

    attribute.flags |= Attribute_Flag::Unknown_VR;
    if (attribute.data.empty()) return true;
    attribute.vr = Guess(attribute);
    return attribute.vr != VR::None;
}

bool DICOM_Attribute_Check_VR_Dictionary(const DICOM_Attribute& attribute, VR vr) {
    if (attribute.entry == nullptr) return true;
    const auto vrs = attribute.entry->VRs();
    if (Is_One_Of(vr, vrs)) return true;
    Error_Fct(Main_Window, Report_Level,
              MARK_BLACK "    " MARKED_TAG "  Explicit VR (=" MARK_BLUE "%s" MARK_BLACK
                         ") does not match definition! (=%s)",
              attribute.group, attribute.element, VR_Text(vr).data(), Alternatives(vrs).c_str());
    return false;
}

}  // namespace pelm
