#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "foundation/flags.h"

namespace pelm {

static_assert(std::endian::native == std::endian::little, "pixel buffers and DICOM values are held little-endian");

/// How a file stores a number: bit 1 swaps the bytes of each 16-bit word, then bit 0 reverses the whole.
enum class Byte_Order : uint8_t {
    Little = 0,
    Big = 1,
    Swapped_Bytes = 2,   ///< big-endian words, low word first
    Reversed_Words = 3,  ///< little-endian words, high word first
};
template <>
inline constexpr bool Is_Flag_Set<Byte_Order> = true;

/// Turns the bits of a stored field into the native value, and back: the mapping is its own inverse.
template <class Unsigned>
constexpr Unsigned Reorder(Unsigned bits, Byte_Order order) {
    const auto flags = static_cast<unsigned>(order);
    if constexpr (sizeof bits > 1) {
        constexpr auto Low_Bytes = static_cast<Unsigned>(0x00FF00FF00FF00FF);
        if (flags & 2U) bits = static_cast<Unsigned>((bits & Low_Bytes) << 8 | (bits >> 8 & Low_Bytes));
    }
    if constexpr (sizeof bits == 2) return flags & 1U ? __builtin_bswap16(bits) : bits;
    if constexpr (sizeof bits == 4) return flags & 1U ? __builtin_bswap32(bits) : bits;
    if constexpr (sizeof bits == 8) return flags & 1U ? __builtin_bswap64(bits) : bits;
    return bits;
}

/// The unsigned integer that is as wide as `T`.
template <class T>
using Bits_Of = std::conditional_t<
    sizeof(T) == 1, uint8_t,
    std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;

/// Reads a field from memory that is known to hold it; file content goes through `Bytes` instead.
template <class T>
T Util_Read(Byte_Order order, const void* field) {
    Bits_Of<T> bits;
    std::memcpy(&bits, field, sizeof bits);
    return std::bit_cast<T>(Reorder(bits, order));
}

/// The bytes of a value, little- or big-endian; the word-swapping bit is ignored.
template <class T>
constexpr std::array<uint8_t, sizeof(T)> Util_Write(Byte_Order order, T value) {
    return std::bit_cast<std::array<uint8_t, sizeof(T)>>(
        Reorder(std::bit_cast<Bits_Of<T>>(value), order & Byte_Order::Big));
}

/// IBM System/360 and VAX F floating point, from the field's bits in native order.
float Float_From_IBM(uint32_t bits);
float Float_From_VAX(uint32_t bits);

inline int16_t Util_Read_Int16(Byte_Order order, const void* field) { return Util_Read<int16_t>(order, field); }
inline uint16_t Util_Read_UInt16(Byte_Order order, const void* field) { return Util_Read<uint16_t>(order, field); }
inline int32_t Util_Read_Int32(Byte_Order order, const void* field) { return Util_Read<int32_t>(order, field); }
inline uint32_t Util_Read_UInt32(Byte_Order order, const void* field) { return Util_Read<uint32_t>(order, field); }
inline int64_t Util_Read_Int64(Byte_Order order, const void* field) { return Util_Read<int64_t>(order, field); }
inline float Util_Read_Float(Byte_Order order, const void* field) { return Util_Read<float>(order, field); }
inline double Util_Read_Double(Byte_Order order, const void* field) { return Util_Read<double>(order, field); }
inline float Util_Read_Float_IBM(Byte_Order order, const void* field) {
    return Float_From_IBM(Util_Read_UInt32(order, field));
}
inline float Util_Read_Float_VAX(Byte_Order order, const void* field) {
    return Float_From_VAX(Util_Read_UInt32(order, field));
}

constexpr auto Util_Write_Int16(Byte_Order order, int16_t value) { return Util_Write(order, value); }
constexpr auto Util_Write_UInt16(Byte_Order order, uint16_t value) { return Util_Write(order, value); }
constexpr auto Util_Write_Int32(Byte_Order order, int32_t value) { return Util_Write(order, value); }
constexpr auto Util_Write_Float(Byte_Order order, float value) { return Util_Write(order, value); }
constexpr auto Util_Write_Double(Byte_Order order, double value) { return Util_Write(order, value); }

/// Reorders every whole field of `width` bytes (2, 4 or 8) in place; a partial one at the end stays.
void Reorder_Fields(std::span<uint8_t> bytes, size_t width, Byte_Order order);

}  // namespace pelm
