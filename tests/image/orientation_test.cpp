#include "image/orientation.h"

#include <gmock/gmock.h>

#include <cmath>

#include "support/message_log.h"

namespace pelm::test {
namespace {

constexpr Vect X{1, 0, 0};
constexpr Vect Y{0, 1, 0};
constexpr Vect Z{0, 0, 1};

auto Near(const Vect& v) {
    using testing::FloatNear;
    return testing::FieldsAre(FloatNear(v.x, 1e-4), FloatNear(v.y, 1e-4), FloatNear(v.z, 1e-4), FloatNear(v.t, 1e-4));
}

Orientation_Source Complete(Image_Header& ima) {
    return Image_Orientation({}, ima, ima.g1.direction_h, ima.g1.direction_v, ima.g1.direction_n);
}

Image_Header Axial_Volume() {
    Image_Header ima;
    ima.x = 5;
    ima.y = 8;
    ima.z = 3;
    ima.g1.position = {10, 20, 30};
    ima.g1.spacing = {1, 2, 4, Unset};
    ima.g1.direction_h = X;
    ima.g1.direction_v = Y;
    return ima;
}

TEST(Orientation, Given_Directions_Only_Gain_A_Normal) {
    Image_Header ima = Axial_Volume();
    ima.g4.gantry_tilt = 20;
    ima.g1.orient_code = Orient_Code::Negate_XY;
    EXPECT_EQ(Complete(ima), Orientation_Source::Given);
    EXPECT_THAT(ima.g1.direction_n, Near(Z));
    EXPECT_EQ(ima.g1.orient_code, Orient_Code::Negate_XY);

    ima.g1.direction_n = {0, 0, 0, 1};
    Complete(ima);
    EXPECT_THAT(ima.g1.direction_n, Near({0, 0, 0, 1}));
}

TEST(Orientation, Direction_Codes_Come_Before_The_Scan_Type) {
    Image_Header ima;
    ima.scan_type = Scan_Type::Axial;
    ima.g1.slice_org_horiz = Direction_Code{0x13};
    ima.g1.slice_org_vert = Direction_Code::From_Head;
    ima.g1.orient_code = Orient_Code::Negate_XY;
    EXPECT_EQ(Complete(ima), Orientation_Source::Given);
    EXPECT_THAT(ima.g1.direction_h, Near(-Y));
    EXPECT_THAT(ima.g1.direction_v, Near(-Z));
    EXPECT_THAT(ima.g1.direction_n, Near(X));
    EXPECT_EQ(ima.g1.orient_code, Orient_Code::None);
}

TEST(Orientation, Directions_Are_Derived_From_Plane_And_Posture) {
    using enum Patient_Position;
    using enum Scan_Type_Bits;
    constexpr auto Head = Patient_Entry::Head_First;
    constexpr auto Feet = Patient_Entry::Feet_First;
    const struct {
        Scan_Type type;
        Vect normal;
        Patient_Position position;
        Patient_Entry entry;
        Vect h, v;
    } cases[] = {
        {Axial, {}, Supine, Head, X, Y},           {Axial, {}, Supine, Patient_Entry::Unknown, -X, Y},
        {Axial, {}, Prone, Head, -X, -Y},          {None, -Z, Decubitus_Left, Feet, -Y, -X},
        {Axial, {}, Decubitus_Right, Head, -Y, X}, {Coronal | Axial, {}, Supine, Head, -X, -Z},
        {Axial, Y, Decubitus_Left, Feet, Y, -Z},   {Scout, {}, Supine, Head, Z, -Y},
        {None, X, Decubitus_Right, Feet, -Z, -X},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Image_Header ima;
        ima.scan_type = c.type;
        ima.g1.direction_n = c.normal;
        ima.g3.write().patient_position = c.position;
        ima.g3.write().patient_entry = c.entry;
        EXPECT_EQ(Complete(ima), Orientation_Source::Derived);
        EXPECT_THAT(ima.g1.direction_h, Near(c.h));
        EXPECT_THAT(ima.g1.direction_v, Near(c.v));
    }

    // Neither the scan type nor the normal names a plane: the defaults, which the record's plane must not be named by.
    Image_Header ima;
    ima.scan_type = Scout | Derived;
    ima.g1.direction_n = {0.8, 0, 0.6};
    ima.g3.write().patient_position = Prone;
    ima.g3.write().patient_entry = Feet;
    EXPECT_EQ(Complete(ima), Orientation_Source::Defaulted);
    EXPECT_THAT(ima.g1.direction_h, Near(X));
    EXPECT_THAT(ima.g1.direction_v, Near(Y));
}

TEST(Orientation, A_Tilt_Turns_The_Image_But_Not_The_Way_Its_Slices_Advance) {
    Image_Header ima;
    ima.scan_type = Scan_Type::Axial;
    ima.image_flags = Image_Flag::Head_First_Axial;
    ima.g4.gantry_tilt = 30;
    Complete(ima);
    EXPECT_THAT(ima.g1.direction_h, Near(X));
    EXPECT_THAT(ima.g1.direction_v, Near({0, std::sqrt(0.75), -0.5}));
    EXPECT_THAT(ima.g1.direction_n, Near({0, 0.5, std::sqrt(0.75)}));
    Image_Header_Orient({}, ima);
    EXPECT_THAT(ima.g1.direction_n, Near(Z));
}

TEST(Header_Orient, Signs_And_Origins_Move_The_Position) {
    using enum Image_Flag;
    const struct {
        Image_Flag flags;
        Orient_Code code;
        Vect position;
    } cases[] = {
        {SLICE_ORG_CENTER_HORIZ | SLICE_ORG_CENTER_VERT, {}, {8, 13, 30}},  // 5 columns, 8 rows
        {SLICE_ORG_BOT | SLICE_ORG_RIGHT, {}, {6, 6, 22}},
        {Negate_X, Orient_Code::Negate_XY, {10, -20, 30}},
        {Negate_Y | SLICE_ORG_RIGHT, Orient_Code::Negate_YZ, {6, 20, -30}},
        {Negate_X | Negate_Z | SLICE_ORG_RIGHT, Orient_Code::Sign_Mask, {-6, 20, -30}},
    };
    for (const auto& c : cases) {
        Image_Header ima = Axial_Volume();
        ima.image_flags = c.flags;
        ima.g1.orient_code = c.code;
        Image_Header_Orient({}, ima);
        EXPECT_THAT(ima.g1.position, Near(c.position)) << &c - cases;
    }
}

TEST(Header_Orient, An_Unset_Slice_Spacing_Stays_Out_Of_Position_And_Matrix) {
    Image_Header ima = Axial_Volume();
    ima.image_flags = Image_Flag::SLICE_ORG_BOT;
    ima.g1.spacing.z = Unset;
    ima.g1.org_vect = {{0, 0, 5}};
    Image_Header_Orient({}, ima);
    EXPECT_THAT(ima.g1.org_vect[0], Near({0, -14, 5}));
    EXPECT_THAT(Vect(1, 1, 1).Transform(ima.g1.orient_matrix), Near({11, 8, 31}));
    EXPECT_THAT(Vect(11, 8, 31).Transform(ima.g1.orient_matrix_inv), Near({1, 1, 1}));
    EXPECT_EQ(ima.g1.position_d, 30);
}

TEST(Header_Orient, A_Centre_Lies_Half_Of_One_Less_Than_The_Count_From_The_First_Pixel) {
    for (const int size : {1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 256, 257}) {
        for (const bool across : {true, false}) {
            Image_Header ima = Axial_Volume();
            (across ? ima.x : ima.y) = static_cast<uint16_t>(size);
            ima.image_flags = Image_Flag::SLICE_ORG_CENTER_HORIZ | Image_Flag::SLICE_ORG_CENTER_VERT;
            Image_Header_Orient({}, ima);
            const float x = 10 - (static_cast<float>(ima.x) - 1) / 2 * 1,
                        y = 20 - (static_cast<float>(ima.y) - 1) / 2 * 2;
            EXPECT_THAT(ima.g1.position, Near({x, y, 30})) << size << (across ? " columns" : " rows");
        }
    }
}

TEST(Header_Orient, No_Step_Makes_A_Position_Where_The_File_States_None) {
    using enum Image_Flag;
    for (const Image_Flag flags : {SLICE_ORG_CENTER_HORIZ | SLICE_ORG_CENTER_VERT, SLICE_ORG_BOT | SLICE_ORG_RIGHT,
                                   Negate_X | Negate_Y | Negate_Z}) {
        for (const Orient_Code code : {Orient_Code::None, Orient_Code::Negate_XY, Orient_Code::Negate_YZ}) {
            Image_Header ima = Axial_Volume();
            ima.g1.position = Unset_Position;
            ima.g1.position_d = 7;  // from a slice location, say
            ima.g1.org_vect = {Unset_Position, {1, 2, 3}};
            ima.image_flags = flags;
            ima.g1.orient_code = code;
            Image_Header_Orient({}, ima);
            EXPECT_FALSE(Is_Set(ima.g1.position)) << To_Number(flags);
            EXPECT_FALSE(Is_Set(ima.g1.org_vect[0]));
            EXPECT_TRUE(Is_Set(ima.g1.org_vect[1]));
            EXPECT_EQ(ima.g1.position_d, 7);
            EXPECT_THAT(Vect(0, 0, 0).Transform(ima.g1.orient_matrix), Near({}));  // no translation
        }
    }
}

TEST(Settle_Geometry, Completes_A_Partial_Position_And_Drops_What_Is_Not_A_Number) {
    const Message_Log log;
    Image_Header ima;
    ima.g1.position.z = 30;
    ima.g1.org_vect = {Unset_Position, {1, NAN, 3}, {-Unset, 5, Unset}};
    ima.g1.spacing = {0, INFINITY, 2, 0};
    Image_Settle_Geometry({}, ima);
    EXPECT_EQ(ima.g1.position, Vect(0, 0, 30));
    EXPECT_FALSE(Is_Set(ima.g1.org_vect[0]));
    EXPECT_FALSE(Is_Set(ima.g1.org_vect[1]));
    EXPECT_EQ(ima.g1.org_vect[2], Vect(0, 5, 0));  // a coordinate made from an unset one is none
    EXPECT_EQ(ima.g1.spacing, Vect(Unset, Unset, 2, 0));
    EXPECT_EQ(log.Count("The image position is not a finite number: it is ignored"), 1);
    EXPECT_EQ(log.Count("The column spacing is 0: it is ignored"), 1);
    EXPECT_EQ(log.Count("The row spacing is not finite: it is ignored"), 1);

    Image_Header fresh;
    Image_Settle_Geometry({}, fresh);
    EXPECT_FALSE(Is_Set(fresh.g1.position));
    EXPECT_EQ(log.Entries().size(), 3U);
}

TEST(Header_Orient, Names_The_Scan_Type_Of_CT_And_MR) {
    const auto named = [](Modality modality, const Vect& columns) {
        Image_Header ima = Axial_Volume();
        ima.modality = modality;
        ima.g1.direction_v = columns;
        Image_Header_Orient({}, ima);
        return ima.scan_type;
    };
    EXPECT_EQ(named(Modality::CT, Y), Scan_Type::Axial);
    EXPECT_EQ(named(Modality::CT, -Z), Scan_Type::Coronal | Scan_Type::Scout);
    EXPECT_EQ(named(Modality::MR, -Z), Scan_Type::Coronal);
    EXPECT_EQ(named(Modality::MR, {0, 0.6, 0.8}), Scan_Type::Oblique);
    EXPECT_EQ(named(Modality::US, Y), Scan_Type::None);
}

TEST(Orientation, Position_Along_A_Normal_Of_Any_Length) {
    EXPECT_EQ(Image_Position_Along_Normal({1, 2, 8, 99}, {0, 0, 2, 99}), 4);
    EXPECT_EQ(Image_Position_Along_Normal({1, 2, 8}, {}), 0);
}

}  // namespace
}  // namespace pelm::test
