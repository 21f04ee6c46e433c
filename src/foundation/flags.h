#pragma once

#include <type_traits>

namespace pelm {

/// Specialise as true to let the enumerators of a scoped enum be combined as bits.
template <class Enum>
inline constexpr bool Is_Flag_Set = false;

template <class Enum>
concept Flag_Set = Is_Flag_Set<Enum>;

/// The number behind an enumerator.
template <class Enum>
constexpr std::underlying_type_t<Enum> To_Number(Enum value) {
    return static_cast<std::underlying_type_t<Enum>>(value);
}

// clang-format off
template <Flag_Set E> constexpr E operator|(E a, E b) { return static_cast<E>(To_Number(a) | To_Number(b)); }
template <Flag_Set E> constexpr E operator&(E a, E b) { return static_cast<E>(To_Number(a) & To_Number(b)); }
template <Flag_Set E> constexpr E operator^(E a, E b) { return static_cast<E>(To_Number(a) ^ To_Number(b)); }
template <Flag_Set E> constexpr E operator~(E a) { return static_cast<E>(~To_Number(a)); }
template <Flag_Set E> constexpr E& operator|=(E& a, E b) { return a = a | b; }
template <Flag_Set E> constexpr E& operator&=(E& a, E b) { return a = a & b; }
template <Flag_Set E> constexpr E& operator^=(E& a, E b) { return a = a ^ b; }

/// Whether any of `wanted` is set in `flags`.
template <Flag_Set E> constexpr bool Has(E flags, E wanted) { return (flags & wanted) != E{}; }
// clang-format on

}  // namespace pelm
