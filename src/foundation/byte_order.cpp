#include "foundation/byte_order.h"

#include <cmath>

namespace pelm {
namespace {

template <class Unsigned, Byte_Order Order>
void Reorder_All(std::span<uint8_t> bytes) {
    uint8_t* field = bytes.data();
    for (size_t left = bytes.size() / sizeof(Unsigned); left > 0; --left, field += sizeof(Unsigned)) {
        const auto bits = Util_Read<Unsigned>(Order, field);
        std::memcpy(field, &bits, sizeof bits);
    }
}

/// The order becomes a constant of the loop, so that the compiler vectorises it.
template <class Unsigned>
void Reorder_All(std::span<uint8_t> bytes, Byte_Order order) {
    switch (order & Byte_Order::Reversed_Words) {
        case Byte_Order::Little: return;
        case Byte_Order::Big: return Reorder_All<Unsigned, Byte_Order::Big>(bytes);
        case Byte_Order::Swapped_Bytes: return Reorder_All<Unsigned, Byte_Order::Swapped_Bytes>(bytes);
        case Byte_Order::Reversed_Words: return Reorder_All<Unsigned, Byte_Order::Reversed_Words>(bytes);
    }
}

}  // namespace

float Float_From_IBM(uint32_t bits) {
    const int exponent = static_cast<int>(bits >> 24 & 0x7F) - 64;
    const double magnitude = std::ldexp(static_cast<double>(bits & 0xFFFFFF), 4 * exponent - 24);
    return static_cast<float>(bits >> 31 ? -magnitude : magnitude);
}

float Float_From_VAX(uint32_t bits) {
    // With its two words exchanged a VAX float has the IEEE layout, with an exponent that is larger by two.
    const uint32_t word = std::rotl(bits, 16);
    const uint32_t exponent = word >> 23 & 0xFF;
    if (exponent == 0) return std::bit_cast<float>(word);
    if (exponent <= 2) return std::bit_cast<float>(word) / 4;
    return std::bit_cast<float>(word - (2U << 23));
}

void Reorder_Fields(std::span<uint8_t> bytes, size_t width, Byte_Order order) {
    if (width == 2) Reorder_All<uint16_t>(bytes, order);
    if (width == 4) Reorder_All<uint32_t>(bytes, order);
    if (width == 8) Reorder_All<uint64_t>(bytes, order);
}

}  // namespace pelm
