#pragma once

#include <array>
#include <span>
#include <string_view>

#include "foundation/message.h"
#include "foundation/vect.h"

namespace pelm {

/// How a new transform joins the one that a matrix holds.
enum class Matrix_Mode {
    Replace = 0,
    Before = 1,  ///< transform * matrix: points go through the new one first
    After = 2,   ///< matrix * transform
};

/// A 4 x 4 transform of row vectors: the translation is in the last row, and a * b applies a first.
class Matrix {
public:
    using Row = std::array<double, 4>;

    /// The identity.
    constexpr Matrix() = default;

    /// Row by row.
    // clang-format off
    constexpr Matrix(float m00, float m01, float m02, float m03,
                     float m10, float m11, float m12, float m13,
                     float m20, float m21, float m22, float m23,
                     float m30, float m31, float m32, float m33)
        : rows_{{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}} {}
    // clang-format on

    /// Column by column, unlike `Set`.
    explicit Matrix(std::span<const float, 16> columns) { Set_Columns(columns); }

    void Set(const Matrix& other) { *this = other; }
    void Set(std::span<const float, 16> rows);
    template <Vect_Component... Values>
    requires(sizeof...(Values) == 16) void Set(Values... rows) { *this = Matrix(static_cast<float>(rows)...); }
    void Set_Columns(std::span<const float, 16> columns);
    void Set_Identity() { *this = {}; }

    constexpr Row& operator[](int row) { return rows_[row]; }
    constexpr const Row& operator[](int row) const { return rows_[row]; }

    /// Row by row.
    std::array<float, 16> To_Floats() const;

    /// Equal to within 1e-10 in every element.
    bool operator==(const Matrix& other) const;

    Matrix operator*(const Matrix& other) const;
    Matrix operator-() const;
    Matrix& operator*=(const Matrix& other) { return *this = *this * other; }
    Matrix& operator+=(const Matrix& other);
    Matrix& operator-=(const Matrix& other) { return *this += -other; }

    [[nodiscard]] Matrix Transpose() const;

    /// A singular matrix silently gives elements that are not finite: test before making integers of the results.
    [[nodiscard]] Matrix Inverse() const;

    // Angles are in radians. A positive one turns x towards y about z, y towards z about x, z towards x about y.
    void Rotate(float angle, const Vect& axis, Matrix_Mode mode);
    void Rotate_X(float angle, Matrix_Mode mode);
    void Rotate_Y(float angle, Matrix_Mode mode);
    void Rotate_Z(float angle, Matrix_Mode mode);

    /// The quaternion is not normalised, and turns the other way than `Rotate` by the same angle and axis.
    void Rotate_Quaternion(float x, float y, float z, float w, Matrix_Mode mode);

    void Scale(float x, float y, float z, Matrix_Mode mode);
    void Translate(float x, float y, float z, Matrix_Mode mode);

    void Print(Window_Handle owner, Level level, std::string_view title) const;

private:
    void Combine(const Matrix& transform, Matrix_Mode mode);

    std::array<Row, 4> rows_{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
};

}  // namespace pelm
