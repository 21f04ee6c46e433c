#include <gmock/gmock.h>

#include <cmath>

#include "image/pixels.h"
#include "support/formats/analyze_files.h"
#include "support/formats/expect.h"

namespace pelm::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto Big = Byte_Order::Big;
constexpr int Datatype_At = 70, Vox_Offset_At = 108, Orient_At = 252;

/// One slice, stored top row first.
File_Builder Slice_Header(int datatype) {
    return Analyze_Header(Big).i16(40, 2).i16(Datatype_At, datatype).text(Orient_At, "3");
}

TEST(Analyze, Opens_In_Both_Byte_Orders) {
    for (const Byte_Order order : {Byte_Order::Little, Big}) {
        const Loaded loaded = Load({{{"head.hdr", Analyze_Header(order)}, {"HEAD.IMG", Analyze_Pixels(order)}}});
        EXPECT_EQ(loaded.messages, "");
        ASSERT_EQ(loaded.images.size(), 2U);

        const Image_Header& image = loaded.images[1];
        EXPECT_THAT(Pixels(image), ElementsAre(-4, -5, -6, -1, -2, -3));  // the bottom row is stored first
        EXPECT_THAT((std::array{image.g1.spacing.x, image.g1.spacing.y, image.g1.spacing.z}),
                    ElementsAre(0.5, 0.75, 2));
        EXPECT_EQ(image.scan_type, Scan_Type::Axial);
        EXPECT_EQ(image.g1.study_comment, "A head");
        EXPECT_EQ(image.g3->patient_ID, "0123456789");
        EXPECT_EQ(image.g3->physician_name.given, "JOHN");
    }
}

TEST(Analyze, Opens_Without_The_Mark_Of_A_Regular_Header) {
    for (const Byte_Order order : {Byte_Order::Little, Big}) {
        const Loaded loaded = Load(Analyze_Files(Analyze_Header(order).u8(38, 0), Analyze_Pixels(order)));
        EXPECT_EQ(loaded.format, order == Big ? Format_Code::Analyze_Big : Format_Code::Analyze_Little);
        ASSERT_EQ(loaded.images.size(), 2U);
        EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(-4, -5, -6, -1, -2, -3));
    }
    // A file of that size is no header without a count of dimensions that Analyze can have.
    EXPECT_EQ(Load(Analyze_Files(Analyze_Header(Big).u8(38, 0).i16(40, 0), Analyze_Pixels(Big))).images.size(), 0U);
}

TEST(Analyze, Reads_Big_Endian_Floats_And_Colour) {
    File_Builder floats(Big);
    File_Builder doubles(Big);
    for (int i = 0; i < 6; ++i) {
        floats.f32(File_Builder::End, 1.5 * i);
        doubles.f64(File_Builder::End, -2.25 * i);
    }
    const Image_Header real = Load(Analyze_Files(Slice_Header(16), floats)).images.at(0);
    EXPECT_NEAR(Image_Pixel_Rescale(Pixels(real)[3], real.g2.pix_type, real.g2.intercept, real.g2.slope), 4.5, 0.01);
    const Image_Header wide = Load(Analyze_Files(Slice_Header(64).i16(72, 64), doubles)).images.at(0);
    EXPECT_NEAR(Image_Pixel_Rescale(Pixels(wide)[3], wide.g2.pix_type, wide.g2.intercept, wide.g2.slope), -6.75, 0.01);

    const Loaded colour = Load(Analyze_Files(Slice_Header(128), File_Builder(Big, 18).raw(0, {0x11, 0x22, 0x33})));
    EXPECT_EQ(Pixels(colour.images.at(0))[0] & 0xFFFFFF, 0x332211);
}

TEST(Analyze, Negative_Offset_Is_A_Gap_Before_Every_Frame) {
    const auto pixels = File_Builder(Big).words(0, {99, 1, 2, 3, 4, 5, 6, 99, 7, 8, 9, 10, 11, 12});
    auto header = Analyze_Header(Big).u8(Orient_At, 3);
    EXPECT_THAT(Pixels(Load(Analyze_Files(header.f32(Vox_Offset_At, -2), pixels)).images.at(1)),
                ElementsAre(7, 8, 9, 10, 11, 12));
    EXPECT_THAT(Pixels(Load(Analyze_Files(header.f32(Vox_Offset_At, 2), pixels)).images.at(1)),
                ElementsAre(99, 7, 8, 9, 10, 11));
}

TEST(Analyze, Takes_Only_The_Dimensions_And_Orientation_That_The_Header_Names) {
    File_Builder pixels(Big);
    for (int i = 0; i < 60; ++i) pixels.i16(File_Builder::End, i);
    // Past the fourth, the axes make volumes too: all are shown, in file order, and the step of the fourth is then
    // no time.
    const struct {
        std::vector<int> dim;
        size_t images;
        const char* warning;
    } dimensions[] = {
        {{2, 3, 2, 2}, 1, ""},
        {{3, 3, 2, 2, 7}, 2, ""},
        {{4, 3, 2, 1, 10}, 10, ""},
        {{5, 3, 2, 1, 2, 5}, 10, "5-D image: its 10 volumes are shown one after another, in file order"},
        {{6, 3, 2, 2, 1, 1, 5}, 10, "6-D image: its 5 volumes"},
        {{7, 3, 2, 1, 1, 2, 0, 5}, 10, "7-D image: its 10 volumes"},
        {{5, 3, 2, 2, 5, 1}, 10, ""},
    };
    for (const auto& [dim, images, warning] : dimensions) {
        const Loaded loaded = Load(Analyze_Files(Analyze_Header(Big).words(40, dim).f32(92, 3), pixels));
        ASSERT_EQ(loaded.images.size(), images) << dim[0];
        EXPECT_THAT(Pixels(loaded.images.back()), Contains(6 * static_cast<int>(images) - 1)) << dim[0];
        EXPECT_THAT(loaded.messages, HasSubstr(warning));
        EXPECT_EQ(loaded.images.back().g1.spacing.t, dim[0] >= 4 && !*warning ? 3 : Unset) << dim[0];
    }

    const struct {
        File_Builder header;
        Scan_Type scan_type;
        std::vector<int> first_image;
    } orientations[] = {
        {Analyze_Header(Big).text(Orient_At, "1"), Scan_Type::Coronal, {3, 4, 5, 0, 1, 2}},
        {Analyze_Header(Big).u8(Orient_At, 4), Scan_Type::Coronal, {0, 1, 2, 3, 4, 5}},
        {Analyze_Header(Big).u8(Orient_At, 5), Scan_Type::Sagittal, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& [header, scan_type, first_image] : orientations) {
        const Image_Header image = Load(Analyze_Files(header, pixels)).images.at(0);
        EXPECT_EQ(image.scan_type, scan_type);
        EXPECT_EQ(Pixels(image), first_image);
    }
}

// Voxel (i, j, k) lies at offset + R diag(0.5, 0.75, qfac 2) (i, j, k) in right-anterior-superior millimetres, for the
// rotation R of the quaternion, or for the sform's own matrix.
TEST(NIfTI_Pair, Places_Every_Pixel_Where_The_Qform_Or_Sform_Puts_Its_Voxel) {
    constexpr double Half = 0.70710678118654752;
    constexpr int Qform_Code_At = 252, Sform_Code_At = 254, Quatern_At = 256, Srow_At = 280;
    const struct {
        const char* name;
        std::array<double, 3> bcd;
        std::array<std::array<int, 3>, 3> rotation;  // rows
    } rotations[] = {
        {"none", {0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"90 about x", {Half, 0, 0}, {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}},
        {"90 about y", {0, Half, 0}, {{{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}}},
        {"90 about z", {0, 0, Half}, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}},
        {"180 about x", {1, 0, 0}, {{{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}},
    };
    const std::array<double, 3> offset = {10, -20, 30}, sizes = {0.5, 0.75, 2};
    const std::vector<int> stored = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    for (const auto& [name, bcd, rotation] : rotations) {
        for (const double qfac : {1.0, -1.0}) {
            for (const bool sform : {false, true}) {
                for (const Byte_Order order : {Byte_Order::Little, Big}) {
                    SCOPED_TRACE(std::string(name) + " qfac " + std::to_string(qfac) + (sform ? " sform" : " qform") +
                                 (order == Big ? " big" : " little"));
                    const auto world = [&](int i, int j, int k) {  // turned to left-posterior-superior
                        const std::array<double, 3> voxel = {i * sizes[0], j * sizes[1], k * sizes[2] * qfac};
                        std::array<double, 3> point = offset;
                        for (int row = 0; row < 3; ++row) {
                            for (int axis = 0; axis < 3; ++axis) point[row] += rotation[row][axis] * voxel[axis];
                        }
                        return Vect(-point[0], -point[1], point[2]);
                    };
                    File_Builder header = NIfTI_Pair_Header(order).f32(76, qfac);
                    if (sform) {
                        header.i16(Sform_Code_At, 2).i16(Qform_Code_At, 1);  // the quaternion left at none: not used
                        for (int row = 0; row < 3; ++row) {
                            for (int axis = 0; axis < 3; ++axis) {
                                header.f32(Srow_At + 16 * row + 4 * axis,
                                           rotation[row][axis] * sizes[axis] * (axis == 2 ? qfac : 1));
                            }
                            header.f32(Srow_At + 16 * row + 12, offset[row]);
                        }
                    } else {
                        header.i16(Qform_Code_At, 1);
                        for (int at = 0; at < 3; ++at) header.f32(Quatern_At + 4 * at, bcd[at]);
                        for (int at = 0; at < 3; ++at) header.f32(Quatern_At + 12 + 4 * at, offset[at]);
                    }
                    const Loaded loaded = Load(Analyze_Files(header, Analyze_Pixels(order)));
                    EXPECT_EQ(loaded.messages, "");
                    ASSERT_EQ(loaded.images.size(), 2U);
                    for (int k = 0; k < 2; ++k) {
                        const Image_Header& image = loaded.images[k];
                        const Image_Group_Study& g1 = image.g1;
                        const std::vector<int> shown = Pixels(image);
                        for (int row = 0; row < 2; ++row) {
                            for (int column = 0; column < 3; ++column) {
                                const int j = 1 - row;  // the bottom row is stored first
                                const Vect at = g1.position +
                                                static_cast<float>(column) * g1.spacing.x * g1.direction_h +
                                                static_cast<float>(row) * g1.spacing.y * g1.direction_v;
                                EXPECT_LT(at.Distance(world(column, j, k)), 1e-4) << k << row << column;
                                EXPECT_EQ(shown[3 * row + column], stored[6 * k + 3 * j + column]);
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(NIfTI_Pair, Scales_By_Its_Slope_And_Intercept_And_Not_By_The_Analyze_Fields) {
    const struct {
        float slope, intercept;
        float real;  // of the stored 3
    } cases[] = {
        {2, 10, 16}, {0.5F, -1, 0.5F}, {-1, 0, -3}, {0, 5, 3}, {NAN, 5, 3}, {2, INFINITY, 3},
    };
    for (const auto& [slope, intercept, real] : cases) {
        const Image_Header image =
            Load(Analyze_Files(NIfTI_Pair_Header(Big).f32(112, slope).f32(116, intercept), Analyze_Pixels(Big)))
                .images.at(0);
        EXPECT_NEAR(Image_Pixel_Rescale(3, image.g2.pix_type, image.g2.intercept, image.g2.slope), real, 1e-5) << slope;
    }

    // A qform code of 1 is no Analyze orientation of "coronal", and the quaternion no originator or patient.
    const Loaded loaded = Load(Analyze_Files(NIfTI_Pair_Header(Big).i16(252, 1).text(283, "01"), Analyze_Pixels(Big)));
    const Image_Header& image = loaded.images.at(0);
    EXPECT_NE(image.scan_type, Scan_Type::Coronal);
    EXPECT_TRUE(Has(image.image_flags, Image_Flag::Directions_Given));
    EXPECT_EQ(image.g3->patient_ID, "");
    EXPECT_EQ(image.g1.study_comment, "A head");
    // Without either transform the voxels lie as in an Analyze file of the default orientation.
    const Image_Header plain = Load(Analyze_Files(NIfTI_Pair_Header(Big), Analyze_Pixels(Big))).images.at(0);
    EXPECT_EQ(plain.scan_type, Scan_Type::Axial);
    EXPECT_THAT(Pixels(plain), ElementsAre(4, 5, 6, 1, 2, 3));
    EXPECT_FALSE(Has(plain.image_flags, Image_Flag::Directions_Given));
}

TEST(Analyze, Leaves_A_Pixel_Dimension_Of_Zero_Or_Not_A_Number_Unset) {
    const Loaded loaded = Load(Analyze_Files(Analyze_Header(Big).f32(80, NAN).f32(84, 0), Analyze_Pixels(Big)));
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_THAT(XYZ(loaded.images[0].g1.spacing), ElementsAre(Unset, Unset, 2));
    EXPECT_THAT(loaded.messages, HasSubstr("Analyze pixel dimension 1 of"));
    EXPECT_THAT(loaded.messages, HasSubstr("Analyze pixel dimension 2 of 0: ignored"));
}

TEST(NIfTI_Pair, Is_Known_By_Its_Magic_Whatever_Byte_38_Holds) {
    for (const Byte_Order order : {Byte_Order::Little, Big}) {
        for (const int regular : {0, int{'r'}, int{' '}}) {
            SCOPED_TRACE(regular);
            const Loaded loaded = Load(Analyze_Files(NIfTI_Pair_Header(order).u8(38, regular), Analyze_Pixels(order)));
            EXPECT_EQ(loaded.format, order == Big ? Format_Code::Analyze_Big : Format_Code::Analyze_Little);
            ASSERT_EQ(loaded.images.size(), 2U);
            EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(-4, -5, -6, -1, -2, -3));
        }
    }
    // Extensions may follow the header in its own file.
    const File_Builder extended = NIfTI_Pair_Header(Big).u8(38, 0).i32(348, 1).i32(352, 16).i32(356, 0).resize(364);
    EXPECT_EQ(Load(Analyze_Files(extended, Analyze_Pixels(Big))).images.size(), 2U);
}

TEST(NIfTI_Pair, Reads_The_Types_That_Analyze_Lacks) {
    const std::vector<uint8_t> ones(24, 0xFF);
    const struct {
        int datatype;
        int bits;
        Pixel_Type type;
        int first;
    } cases[] = {
        {256, 8, Pixel_Type::Int8, -1},
        {512, 16, Pixel_Type::UInt16, 65535},
        {768, 32, Pixel_Type::UInt32, INT32_MAX},  // 2^32 - 1, halved as every unsigned 32-bit value
    };
    for (const auto& [datatype, bits, type, first] : cases) {
        const File_Builder header = NIfTI_Pair_Header(Big).i16(40, 2).words(70, {datatype, bits});
        const Loaded loaded = Load(Analyze_Files(header, File_Builder().raw(0, ones)));
        ASSERT_EQ(loaded.images.size(), 1U) << datatype;
        EXPECT_EQ(loaded.images[0].g2.pix_type, type) << datatype;
        EXPECT_EQ(Pixels(loaded.images[0])[0], first) << datatype;
    }
}

TEST(NIfTI_Single, Is_Refused_With_What_It_Is_And_What_To_Do) {
    for (const Byte_Order order : {Byte_Order::Little, Big}) {
        File_Builder file = NIfTI_Pair_Header(order).u8(38, 0).raw(344, {'n', '+', '1', 0}).f32(108, 352);
        file.raw(352, Analyze_Pixels(order).content());
        const File_Set set = {{{"brain.nii", file}}};
        for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
            Expect_Refused(loaded, "single-file NIfTI-1 image (.nii)");
            EXPECT_THAT(loaded.messages, HasSubstr("save it as a NIfTI-1 pair (.hdr and .img)"));
        }
    }
}

TEST(Analyze, Says_Why_It_Refuses) {
    const auto changed = [](const File_Builder& header) { return Load(Analyze_Files(header, Analyze_Pixels(Big))); };
    const std::pair<Loaded, const char*> cases[] = {
        {changed(Analyze_Header(Big).i16(Datatype_At, 32)), "Unsupported pixel data type! (val=32)"},
        {changed(Analyze_Header(Big).i16(42, -3)), "Invalid image resolution"},
        {changed(Analyze_Header(Big).words(40, {6, 3, 2, 1, 300, 1, 300})), "6-D image of 90000 volumes: no more than"},
        {changed(Analyze_Header(Big).f32(Vox_Offset_At, NAN)), "Invalid voxel offset"},
        {changed(Analyze_Header(Big).i32(0, 200).resize(200)), "End of File while reading: (52 /vs/ 200)"},
        {Load({{{"head.hdr", Analyze_Header(Big)}}}), "head.img"},
        {Load_From_Memory({{{"", Analyze_Header(Big)}}}), "needs its \".img\" file"},
    };
    for (const auto& [loaded, reason] : cases) Expect_Refused(loaded, reason);
}

TEST(Analyze, Dumps_Its_Header) {
    const std::string dump = Dump(Analyze_Files(Analyze_Header(Big), Analyze_Pixels(Big)));
    EXPECT_THAT(dump, HasSubstr("pix dim[2]:             0.75\n"));
    EXPECT_THAT(dump, HasSubstr("orientation:            Transverse\ndescription:            A head\n"));
}

}  // namespace
}  // namespace pelm::test
