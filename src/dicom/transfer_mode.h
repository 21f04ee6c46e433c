#pragma once

#include <cstdint>

#include "foundation/byte_order.h"
#include "foundation/flags.h"

namespace pelm {

/// How a data set is encoded: bits in the low half, and one vendor quirk code in the high half.
enum class NEMA_Transfer_Mode : uint8_t {
    Implicit_Little = 0,
    Big_Endian = 0x01,
    Swapped_Bytes = 0x02,  ///< the two bytes of every 16-bit word
    Explicit_VR = 0x08,

    // These are values, not bits: compare them with `Quirk_Of`.
    No_Quirk = 0,
    GE = 0x10,
    AMICAS = 0x20,
    ROGAN = 0x30,
    GE_Private = 0x40,  ///< GE's private implicit transfer syntax
    LIBIDO = 0x50,
    Fischer = 0x60,
    Fuji = 0x80,
    Quirk_Mask = 0xF0,
};
template <>
inline constexpr bool Is_Flag_Set<NEMA_Transfer_Mode> = true;

constexpr NEMA_Transfer_Mode Quirk_Of(NEMA_Transfer_Mode mode) { return mode & NEMA_Transfer_Mode::Quirk_Mask; }

constexpr Byte_Order Byte_Order_Of(NEMA_Transfer_Mode mode) {
    return static_cast<Byte_Order>(mode & (NEMA_Transfer_Mode::Big_Endian | NEMA_Transfer_Mode::Swapped_Bytes));
}

}  // namespace pelm
