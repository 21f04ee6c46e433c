#include "foundation/vect.h"

#include <cmath>
#include <string>

#include "foundation/matrix.h"

namespace pelm {
namespace {

float Length_Squared(const Vect& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

/// The product of (x, y, z) with the top three elements of a column.
double Times_Column(const Vect& v, const Matrix& m, int column) {
    return v.x * m[0][column] + v.y * m[1][column] + v.z * m[2][column];
}

}  // namespace

bool Vect::operator==(const Vect& other) const {
    const Vect difference = *this - other;
    for (int i = 0; i < 4; ++i) {
        if (!(std::abs(difference[i]) < 1e-10)) return false;
    }
    return true;
}

float Vect::Length() const { return std::sqrt(Length_Squared(*this)); }
float Vect::Distance(const Vect& other) const { return (*this - other).Length(); }
float Vect::Distance2(const Vect& other) const { return Length_Squared(*this - other); }

Vect Vect::Normalize() const {
    const float length = Length();
    return *this * (length == 0 ? 0 : 1 / length);
}

int Vect::Main_Axis() const {
    if (std::abs(x) >= std::abs(y)) return std::abs(x) >= std::abs(z) ? 1 : 3;
    return std::abs(y) >= std::abs(z) ? 2 : 3;
}

Vect Vect::Transform(const Matrix& m) const {
    Vect point;
    for (int i = 0; i < 4; ++i) point[i] = static_cast<float>(Times_Column(*this, m, i) + m[3][i]);
    if (point.t != 1) point *= 1 / point.t;
    point.t = t;
    return point;
}

Vect Vect::Rotate(const Matrix& m) const {
    return {Times_Column(*this, m, 0), Times_Column(*this, m, 1), Times_Column(*this, m, 2), t};
}

void Vect::Print(Window_Handle owner, Level level, std::string_view label) const {
    Error_Fct(owner, level, "%s   x:%8.4f y:%8.4f z:%8.4f t:%8.4f", std::string(label).c_str(), x, y, z, t);
}

Vect operator*(const Vect& v, const Matrix& m) {
    Vect product;
    for (int i = 0; i < 4; ++i) product[i] = static_cast<float>(Times_Column(v, m, i) + v.t * m[3][i]);
    return product;
}

Vect operator*(const Matrix& m, const Vect& v) { return v * m.Transpose(); }

}  // namespace pelm
