#include <gmock/gmock.h>

#include <cmath>

#include "image/pixels.h"
#include "support/formats/analyze_files.h"
#include "support/formats/expect.h"

namespace pelm::test {
namespace {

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
        EXPECT_EQ(image.g3.patient_ID, "0123456789");
        EXPECT_EQ(image.g3.physician_name.given, "JOHN");
    }
}

TEST(Analyze, Reads_Big_Endian_Floats_And_Colour) {
    File_Builder floats(Big);
    for (int i = 0; i < 6; ++i) floats.f32(File_Builder::End, 1.5 * i);
    const Image_Header real = Load(Analyze_Files(Slice_Header(16), floats)).images.at(0);
    EXPECT_NEAR(Image_Pixel_Rescale(Pixels(real)[3], real.g2.pix_type, real.g2.intercept, real.g2.slope), 4.5, 0.01);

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
    const std::pair<std::vector<int>, size_t> dimensions[] = {
        {{2, 3, 2, 2}, 1},
        {{3, 3, 2, 2, 7}, 2},
        {{4, 3, 2, 1, 10}, 10},
    };
    for (const auto& [dim, images] : dimensions) {
        EXPECT_EQ(Load(Analyze_Files(Analyze_Header(Big).words(40, dim), pixels)).images.size(), images) << dim[0];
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

TEST(Analyze, Says_Why_It_Refuses) {
    const auto changed = [](const File_Builder& header) { return Load(Analyze_Files(header, Analyze_Pixels(Big))); };
    const std::pair<Loaded, const char*> cases[] = {
        {changed(Analyze_Header(Big).i16(Datatype_At, 64)), "Unsupported pixel data type! (val=64)"},
        {changed(Analyze_Header(Big).i16(42, -3)), "Invalid image resolution"},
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
