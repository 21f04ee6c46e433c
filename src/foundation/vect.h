#pragma once

#include <concepts>
#include <string_view>

#include "foundation/message.h"

namespace pelm {

class Matrix;

template <class T>
concept Vect_Component = std::integral<T> || std::floating_point<T>;

/// A position, direction or spacing. `t` is a free fourth value, such as a frame time: arithmetic treats it like the
/// others, lengths ignore it and transforms keep it.
struct Vect {
    float x = 0;
    float y = 0;
    float z = 0;
    float t = 0;

    constexpr Vect() = default;
    constexpr explicit Vect(float all) : x(all), y(all), z(all), t(all) {}

    /// Takes any mix of number types, since headers hold them all.
    template <Vect_Component X, Vect_Component Y, Vect_Component Z, Vect_Component T = float>
    constexpr Vect(X vx, Y vy, Z vz, T vt = 0)
        : x(static_cast<float>(vx)), y(static_cast<float>(vy)), z(static_cast<float>(vz)), t(static_cast<float>(vt)) {}

    constexpr Vect& operator=(float all) { return *this = Vect(all); }
    constexpr void Set(float vx, float vy, float vz, float vt) { *this = {vx, vy, vz, vt}; }
    constexpr void Set(const Vect& other) { *this = other; }
    constexpr void Set(float all) { *this = all; }
    constexpr Vect& Set_Direction(const Vect& other) { return *this = {other.x, other.y, other.z, 0}; }

    /// Any index but 1, 2 and 3 gives x.
    constexpr float& operator[](int index) { return index == 1 ? y : index == 2 ? z : index == 3 ? t : x; }
    constexpr float operator[](int index) const { return index == 1 ? y : index == 2 ? z : index == 3 ? t : x; }

    // clang-format off
    friend constexpr Vect operator+(const Vect& a, const Vect& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.t + b.t}; }
    friend constexpr Vect operator-(const Vect& a, const Vect& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.t - b.t}; }
    // clang-format on
    friend constexpr Vect operator+(const Vect& v, float s) { return v + Vect(s); }
    friend constexpr Vect operator+(float s, const Vect& v) { return v + Vect(s); }
    friend constexpr Vect operator-(const Vect& v, float s) { return v - Vect(s); }
    friend constexpr Vect operator-(float s, const Vect& v) { return Vect(s) - v; }
    friend constexpr Vect operator*(const Vect& v, float s) { return {v.x * s, v.y * s, v.z * s, v.t * s}; }
    friend constexpr Vect operator*(float s, const Vect& v) { return v * s; }

    /// A divisor within a millionth of zero gives the zero vector.
    friend constexpr Vect operator/(const Vect& v, float d) { return d > 1e-6F || d < -1e-6F ? v * (1 / d) : Vect(); }

    constexpr Vect operator-() const { return {-x, -y, -z, -t}; }
    constexpr Vect& operator+=(const Vect& other) { return *this = *this + other; }
    constexpr Vect& operator-=(const Vect& other) { return *this = *this - other; }
    constexpr Vect& operator+=(float s) { return *this = *this + s; }
    constexpr Vect& operator-=(float s) { return *this = *this - s; }
    constexpr Vect& operator*=(float s) { return *this = *this * s; }
    constexpr Vect& operator/=(float d) { return *this = *this / d; }

    /// Equal to within 1e-10 in every component.
    bool operator==(const Vect& other) const;

    float Length() const;
    float Distance(const Vect& other) const;
    float Distance2(const Vect& other) const;  ///< squared

    /// A copy of length 1, with t scaled alike; the zero vector if there is no length.
    [[nodiscard]] Vect Normalize() const;

    /// 1, 2 or 3 for the largest of x, y and z by magnitude; the earlier one on a tie.
    int Main_Axis() const;

    /// The point (x, y, z, 1) times the matrix, divided by the resulting w.
    [[nodiscard]] Vect Transform(const Matrix& m) const;
    Vect& operator*=(const Matrix& m) { return *this = Transform(m); }

    /// The direction (x, y, z) times the matrix, without its translation.
    [[nodiscard]] Vect Rotate(const Matrix& m) const;

    void Print(Window_Handle owner, Level level, std::string_view label) const;
};

/// Includes t.
constexpr float Vect_Dot(const Vect& a, const Vect& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.t * b.t; }

/// Sets t to 1.
constexpr Vect Vect_Cross(const Vect& a, const Vect& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 1};
}

// The full products with a row and with a column vector. Unlike in `Transform` and `*=`, t is the fourth coordinate.
Vect operator*(const Vect& v, const Matrix& m);
Vect operator*(const Matrix& m, const Vect& v);

}  // namespace pelm
