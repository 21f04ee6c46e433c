#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/matrix.h"
#include "foundation/vect.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using enum Matrix_Mode;

void Expect_Near(const Matrix& a, const Matrix& b) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.To_Floats()[i], b.To_Floats()[i], 1e-6) << "element " << i;
}

TEST(Vect, The_Fourth_Component_Counts_In_Arithmetic_But_Not_In_Lengths) {
    EXPECT_EQ(10 - Vect(1, 2, 3, 4) / 2, Vect(9.5, 9, 8.5, 8));
    EXPECT_EQ(Vect(1, 2, 3, 4) / 1e-7F, Vect());
    EXPECT_EQ(Vect_Dot({1, 2, 3, 4}, {1, 1, 1, 2}), 14);
    EXPECT_EQ(Vect_Cross({1, 2, 3}, {4, 5, 6}), Vect(-3, 6, -3, 1));
    EXPECT_EQ(Vect(4, 5, 1, 9).Distance(Vect(1)), 5);
    EXPECT_EQ(Vect(0, 4, 0, 1).Normalize(), Vect(0, 1, 0, 0.25));
    EXPECT_EQ(Vect(0, 0, 0, 5).Normalize(), Vect());
    EXPECT_NE(Vect(1), Vect(1, 1, 1, 1.0000001));
}

TEST(Vect, Main_Axis_Prefers_The_Earlier_One) {
    EXPECT_EQ(Vect(-5, 5, 1).Main_Axis(), 1);
    EXPECT_EQ(Vect(1, -5, 5).Main_Axis(), 2);
    EXPECT_EQ(Vect(2, 1, -3).Main_Axis(), 3);
}

TEST(Vect, Products_With_A_Matrix) {
    Matrix m;
    m.Translate(10, 20, 30, Replace);
    const Vect v{1, 2, 3, 7};
    EXPECT_EQ(v.Transform(m), Vect(11, 22, 33, 7));
    EXPECT_EQ(v.Rotate(m), v);
    EXPECT_EQ(v * m, Vect(71, 142, 213, 7));
    EXPECT_EQ(m * v, Vect(1, 2, 3, 147));
    m[3][3] = 2;
    EXPECT_EQ(v.Transform(m), Vect(5.5, 11, 16.5, 7));
}

TEST(Matrix, Mode_Sets_The_Order_Of_Transforms) {
    const std::pair<Matrix_Mode, Vect> cases[] = {{Replace, {2, 2, 2}}, {Before, {4, 6, 8}}, {After, {3, 4, 5}}};
    for (const auto& [mode, expected] : cases) {
        Matrix m;
        m.Scale(2, 3, 4, Replace);
        m.Translate(1, 1, 1, mode);
        EXPECT_EQ(Vect(1, 1, 1).Transform(m), expected);
    }
}

TEST(Matrix, Rotations_Agree) {
    Matrix x, y, z, about_axis, quaternion;
    x.Rotate_X(0.5F, Replace);
    y.Rotate_Y(0.5F, Replace);
    z.Rotate_Z(0.5F, Replace);
    const std::pair<Vect, Matrix> axes[] = {{{2, 0, 0}, x}, {{0, 2, 0}, y}, {{0, 0, 2}, z}};
    for (const auto& [axis, expected] : axes) {
        about_axis.Rotate(0.5F, axis, Replace);
        Expect_Near(about_axis, expected);
    }

    // A third of a turn about the diagonal takes x to y, y to z and z to x.
    about_axis.Rotate(2 * std::numbers::pi_v<float> / 3, {1, 1, 1}, Replace);
    Expect_Near(about_axis, {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1});

    const Vect axis = Vect(1, 2, 3).Normalize(), q = axis * std::sin(0.25F);
    about_axis.Rotate(-0.5F, axis, Replace);
    quaternion.Rotate_Quaternion(q.x, q.y, q.z, std::cos(0.25F), Replace);
    Expect_Near(quaternion, about_axis);
}

TEST(Matrix, Inverse_Pivots_And_Shows_A_Singular_Matrix) {
    Matrix m{0, 2, 1, 4, 1, 0, 3, 2, 5, 1, 0, 1, 2, 7, 1, 0};
    EXPECT_EQ(m * m.Inverse(), Matrix());
    m.Scale(0, 1, 1, Replace);
    EXPECT_FALSE(std::isfinite(m.Inverse()[0][0]));
}

TEST(Matrix, Arrays_Are_Columns_To_The_Constructor_And_Rows_To_Set) {
    Matrix rows;
    rows.Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const auto values = rows.To_Floats();
    EXPECT_EQ(Matrix(values), rows.Transpose());
    Matrix m;
    m.Set(values);
    EXPECT_EQ(m[0][1], 2);
    m *= m;
    m -= rows;
    EXPECT_EQ(m[0][1], 100 - 2);
}

TEST(Matrix, Prints_Its_Title_As_Text) {
    Message_Log log;
    Matrix().Print({}, Level::Report, "100%s");
    ASSERT_EQ(log.Entries().size(), 5U);
    EXPECT_EQ(log.Entries()[0].text, "100%s");
    EXPECT_EQ(log.Entries()[2].text, "      0.0000    1.0000    0.0000    0.0000");
}

}  // namespace
}  // namespace pelm::test
