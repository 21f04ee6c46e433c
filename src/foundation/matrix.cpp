#include "foundation/matrix.h"

#include <cmath>
#include <string>
#include <utility>

namespace pelm {
namespace {

constexpr int Size = 4;

/// The matrix whose elements are `element(row, column)`.
Matrix Matrix_Of(auto element) {
    Matrix m;
    for (int r = 0; r < Size; ++r) {
        for (int c = 0; c < Size; ++c) m[r][c] = element(r, c);
    }
    return m;
}

/// Turns the axis `from` towards the axis `to`.
Matrix Plane_Rotation(int from, int to, double angle) {
    Matrix m;
    m[from][from] = m[to][to] = std::cos(angle);
    m[from][to] = std::sin(angle);
    m[to][from] = -std::sin(angle);
    return m;
}

void Subtract_Multiple(Matrix::Row& row, const Matrix::Row& other, double factor) {
    for (int c = 0; c < Size; ++c) row[c] -= other[c] * factor;
}

}  // namespace

void Matrix::Set(std::span<const float, 16> rows) {
    *this = Matrix_Of([&](int r, int c) { return rows[Size * r + c]; });
}

void Matrix::Set_Columns(std::span<const float, 16> columns) {
    *this = Matrix_Of([&](int r, int c) { return columns[Size * c + r]; });
}

std::array<float, 16> Matrix::To_Floats() const {
    std::array<float, 16> values;
    for (int i = 0; i < Size * Size; ++i) values[i] = static_cast<float>(rows_[i / Size][i % Size]);
    return values;
}

bool Matrix::operator==(const Matrix& other) const {
    for (int r = 0; r < Size; ++r) {
        for (int c = 0; c < Size; ++c) {
            if (!(std::abs(rows_[r][c] - other[r][c]) <= 1e-10)) return false;
        }
    }
    return true;
}

Matrix Matrix::operator*(const Matrix& other) const {
    return Matrix_Of([&](int r, int c) {
        double sum = 0;
        for (int k = 0; k < Size; ++k) sum += rows_[r][k] * other[k][c];
        return sum;
    });
}

Matrix Matrix::operator-() const {
    return Matrix_Of([&](int r, int c) { return -rows_[r][c]; });
}

Matrix& Matrix::operator+=(const Matrix& other) {
    return *this = Matrix_Of([&](int r, int c) { return rows_[r][c] + other[r][c]; });
}

Matrix Matrix::Transpose() const {
    return Matrix_Of([&](int r, int c) { return rows_[c][r]; });
}

// Gauss elimination with partial pivoting, then back substitution.
Matrix Matrix::Inverse() const {
    Matrix a = *this;
    Matrix inverse;
    for (int k = 0; k < Size; ++k) {
        int best = k;
        for (int r = k + 1; r < Size; ++r) {
            if (std::abs(a[r][k]) > std::abs(a[best][k])) best = r;
        }
        std::swap(a[k], a[best]);
        std::swap(inverse[k], inverse[best]);

        const double pivot = a[k][k];
        for (double& element : a[k]) element /= pivot;
        for (double& element : inverse[k]) element /= pivot;
        for (int r = k + 1; r < Size; ++r) {
            const double factor = a[r][k];
            Subtract_Multiple(a[r], a[k], factor);
            Subtract_Multiple(inverse[r], inverse[k], factor);
        }
    }
    for (int r = Size - 1; r >= 0; --r) {
        for (int k = r + 1; k < Size; ++k) Subtract_Multiple(inverse[r], inverse[k], a[r][k]);
    }
    return inverse;
}

void Matrix::Rotate(float angle, const Vect& axis, Matrix_Mode mode) {
    const Vect unit = axis.Normalize();
    const double x = unit.x, y = unit.y, z = unit.z;
    const double c = std::cos(double{angle}), s = std::sin(double{angle}), u = 1 - c;
    Matrix m;
    m[0] = {x * x * u + c, y * x * u + z * s, z * x * u - y * s, 0};
    m[1] = {x * y * u - z * s, y * y * u + c, z * y * u + x * s, 0};
    m[2] = {x * z * u + y * s, y * z * u - x * s, z * z * u + c, 0};
    Combine(m, mode);
}

void Matrix::Rotate_X(float angle, Matrix_Mode mode) { Combine(Plane_Rotation(1, 2, angle), mode); }
void Matrix::Rotate_Y(float angle, Matrix_Mode mode) { Combine(Plane_Rotation(2, 0, angle), mode); }
void Matrix::Rotate_Z(float angle, Matrix_Mode mode) { Combine(Plane_Rotation(0, 1, angle), mode); }

void Matrix::Rotate_Quaternion(float x, float y, float z, float w, Matrix_Mode mode) {
    const double xx = double{x} * x, yy = double{y} * y, zz = double{z} * z, ww = double{w} * w;
    const double xy = 2.0 * x * y, xz = 2.0 * x * z, yz = 2.0 * y * z;
    const double xw = 2.0 * x * w, yw = 2.0 * y * w, zw = 2.0 * z * w;
    Matrix m;
    m[0] = {ww + xx - yy - zz, xy - zw, xz + yw, 0};
    m[1] = {xy + zw, ww - xx + yy - zz, yz - xw, 0};
    m[2] = {xz - yw, yz + xw, ww - xx - yy + zz, 0};
    Combine(m, mode);
}

void Matrix::Scale(float x, float y, float z, Matrix_Mode mode) {
    Matrix m;
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
    Combine(m, mode);
}

void Matrix::Translate(float x, float y, float z, Matrix_Mode mode) {
    Matrix m;
    m[3] = {x, y, z, 1};
    Combine(m, mode);
}

void Matrix::Print(Window_Handle owner, Level level, std::string_view title) const {
    Error_Fct(owner, level, "%s", std::string(title).c_str());
    for (const Row& row : rows_) {
        Error_Fct(owner, level, "    %8.4f  %8.4f  %8.4f  %8.4f", row[0], row[1], row[2], row[3]);
    }
}

void Matrix::Combine(const Matrix& transform, Matrix_Mode mode) {
    if (mode == Matrix_Mode::Replace) {
        *this = transform;
    } else {
        *this = mode == Matrix_Mode::Before ? transform * *this : *this * transform;
    }
}

}  // namespace pelm
