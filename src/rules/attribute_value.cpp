#include "rules/attribute_value.h"

#include <algorithm>
#include <charconv>

#include "dicom/module_tables.h"
#include "dicom/value_encoding.h"
#include "dicom/value_source.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

/// Each number with the fewest digits that give it back exactly.
template <class Number>
std::string Numbers_Text(const Bytes& value, Number (Bytes::*field)(int64_t) const) {
    constexpr int64_t Width = sizeof(Number);
    std::string text;
    for (int64_t at = 0; value.has(at, Width); at += Width) {
        char digits[32];
        if (at > 0) text += '\\';
        text.append(digits, std::to_chars(digits, std::end(digits), (value.*field)(at)).ptr);
    }
    return text;
}

}  // namespace

std::optional<std::string> Rules_Attribute_Text(Window_Handle context, const DICOM_Attribute& attribute) {
    const auto loaded = attribute.is_deferred() ? NEMA_Load_Value(context, attribute) : Loaded_Value(attribute);
    if (!loaded) return std::nullopt;
    const Bytes value = (*loaded)->bytes();
    const VR vr = attribute.effective_vr();
    switch (vr) {
        case VR::AT:
        case VR::US: return Numbers_Text(value, &Bytes::u16);
        case VR::SS: return Numbers_Text(value, &Bytes::i16);
        case VR::UL: return Numbers_Text(value, &Bytes::u32);
        case VR::SL: return Numbers_Text(value, &Bytes::i32);
        case VR::FL: return Numbers_Text(value, &Bytes::f32);
        case VR::FD: return Numbers_Text(value, &Bytes::f64);
        case VR::SQ: return std::nullopt;
        default: break;
    }

    // Private attributes often hold a text under a VR that does not say so.
    const std::string_view text = Trim_Right((*loaded)->data, std::string_view(" \0", 2));
    if (!Is_Text_VR(vr) && !std::ranges::all_of(text, Is_Printable)) return std::nullopt;
    return Before_Nul(text);
}

std::optional<DICOM_Attribute> Rules_With_Text(DICOM_Attribute target, std::string_view text) {
    if (!DICOM_Attribute_Set_Value(target, text)) return std::nullopt;
    return target;
}

std::optional<DICOM_Attribute> Rules_With_Value_Of(Window_Handle context, DICOM_Attribute target,
                                                   const DICOM_Attribute& source) {
    if (target.effective_vr() != source.effective_vr() || Byte_Order_Of(target.mode) != Byte_Order_Of(source.mode)) {
        const auto text = Rules_Attribute_Text(context, source);
        return text ? Rules_With_Text(std::move(target), *text) : std::nullopt;
    }
    const auto loaded = source.is_deferred() ? NEMA_Load_Value(context, source) : Loaded_Value(source);
    if (!loaded) return std::nullopt;
    target.data = (*loaded)->data;
    target.length = (*loaded)->length;
    target.items = source.items;
    return target;
}

}  // namespace pelm
