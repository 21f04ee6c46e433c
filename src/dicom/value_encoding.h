#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>

#include "dicom/vr.h"
#include "foundation/byte_order.h"

// For code that builds or rewrites the bytes of a value.

namespace pelm {

constexpr bool Is_One_Of(VR vr, std::span<const VR> list) { return std::ranges::find(list, vr) != list.end(); }
constexpr bool Is_One_Of(VR vr, std::initializer_list<VR> list) { return Is_One_Of(vr, std::span(list)); }

/// The VRs whose value is characters.
constexpr bool Is_Text_VR(VR vr) {
    using enum VR;
    return Is_One_Of(vr, {AE, AS, CS, DA, DS, DT, IS, LO, LT, PN, SH, ST, TM, UI, UT});
}

inline std::string Padded_To_Even(std::string value, char pad) {
    if (value.size() % 2 != 0) value += pad;
    return value;
}

template <class Field>
void Append_Field(std::string& value, Byte_Order order, Field field) {
    for (const uint8_t byte : Util_Write(order, field)) value += static_cast<char>(byte);
}

}  // namespace pelm
