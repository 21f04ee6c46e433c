#include <gmock/gmock.h>

#include "support/formats/expect.h"
#include "support/formats/philips_files.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr size_t End = File_Builder::End;
constexpr int Fill = -2048;

Image_Header Open(const File_Builder& file) {
    Loaded loaded = Load(Philips_File(file));
    EXPECT_FALSE(loaded.images.empty()) << loaded.messages;
    return loaded.images.at(0);
}

File_Builder With_Pixels(File_Builder header) { return header.words(1024, {1, 2, 3, 4, 5, 6, 7, -8}); }

TEST(HDL1, Opens_ACT_Slice) {
    const Image_Header image = Open(With_Pixels(HDL1_CT_Header(4, 2)));
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 6, 7, -8));
    EXPECT_THAT(image.g1.voxel_size, Is_At(0.5, 0.25, 2.5));
    EXPECT_THAT(image.g1.position, Is_At(2 - 0.75, 20.5 - 2 - 0.125, 12.5));
    EXPECT_EQ(image.g4.model, "TOMOSCAN LX");
    EXPECT_EQ(image.g4.scan_time, 1.5);
    EXPECT_EQ(image.g3->hospital_name, "General");
    EXPECT_EQ(image.g3->patient_name.given, "JANE");
    EXPECT_EQ(image.g3->patient_ID, "123456789");
    EXPECT_EQ(image.g3->comments[0], "first");
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g1.image_date, image.g1.image_time).substr(0, 14), "19950314102030");

    EXPECT_EQ(Open(With_Pixels(HDL1_CT_Header(4, 2).i16(420, 0))).g1.spacing.x, 1);  // no magnification
}

TEST(HDL1, Opens_An_Angled_MR_Slice) {
    // The count claims more angulations than the header has room for.
    const auto file = With_Pixels(HDL1_MR_Header(4, 2).words(422, {0, 0}).text(242, "T  900").text(269, "9"));
    const Image_Header image = Open(file);
    EXPECT_EQ(image.format, Format_Code::Hitachi_MPR);
    EXPECT_THAT(image.g1.direction_h, Is_At(1, 0, 0));
    EXPECT_THAT(image.g1.direction_v, Is_At(0, 0, -1));
    EXPECT_THAT(image.g1.position, Is_At(-0.75, -12.5, 0.125));
    EXPECT_EQ(image.g4.model, "AIRIS");
    EXPECT_EQ(image.g4.scanning_sequence, "SE");
    EXPECT_EQ(image.g1.series_comment, "Protocol: 3=SE, 7=Other");
    EXPECT_FLOAT_EQ(image.g4.mr->field_strength, 0.3F);

    const std::string dump = Dump(Philips_File(file));
    EXPECT_THAT(dump, HasSubstr("TR:                      2000\n"));
    EXPECT_THAT(dump, testing::Not(HasSubstr("Tube voltage")));
}

TEST(HDL1, Moves_An_MR_Slice_To_Its_Zoom_Centre) {
    const auto position = [](int x, int y) {
        const auto file = HDL1_MR_Header(4, 2).words(422, {x, y}).text(242, "T  900").text(269, "x");
        return Open(With_Pixels(file)).g1.position;
    };
    // The centre counts in sixteenths of a pixel of a 512 matrix, and a count that is no digit turns nothing.
    EXPECT_THAT(position(16 * 128, 16 * 256) - position(0, 0), Is_At(0, 1, -0.5));
}

TEST(HDL1, Finds_The_Pixels_By_The_Size_Of_The_File) {
    EXPECT_EQ(Open(HDL1_CT_Header(320, 320).resize(1024 + 204800)).ima_offset, 1024);
    EXPECT_EQ(Open(HDL1_CT_Header(320, 320).resize(8192 + 204800)).ima_offset, 8192);
    EXPECT_EQ(Open(HDL1_MR_Header(2, 2).resize(8192 + 8)).ima_offset, 8192);
}

TEST(HDL1, Decodes_Compack) {
    EXPECT_THAT(Pixels(Open(HDL1_Compack_File())),
                ElementsAre(Fill, 103, -153, 15000, -1000, -1000, Fill, Fill, Fill, Fill, 6, 5));

    // The empty second row leaves the air that is before it alone; the third is out of sequence.
    auto file = HDL1_CT_Header(3, 3, "1").words(End, {0, 0, 4, -1000}).raw(End, {0, 0, 0});
    const Loaded loaded = Load(Philips_File(file.words(End, {1, -2, 1, 0, 7, 0, 1, 0})));
    EXPECT_THAT(loaded.messages, HasSubstr("uncompressing HDL1 image (line:2)"));
    EXPECT_EQ(Pixels(loaded.images.at(0))[0], -1000);
}

TEST(HDL1, Pack_Fills_The_Circle_Of_View) {
    const std::vector<int> pixels = Pixels(Open(HDL1_Pack_File(320)));
    const auto width = [&](int row) { return 320 - std::count(&pixels[320 * row], &pixels[320 * row] + 320, Fill); };
    EXPECT_THAT((std::array{width(0), width(131), width(132), width(188), width(318), width(319)}),
                ElementsAre(36, 314, 316, 314, 50, 0));
    EXPECT_THAT((std::array{pixels[141], pixels[142], pixels[177], pixels[320 + 135]}), ElementsAre(Fill, 0, 35, 36));
}

TEST(HDL1, A_Pilot_Has_Its_Own_Size) {
    auto file = HDL1_CT_Header(2, 2, "6").text(109, "S").text(256, "LAT").text(434, "   300");
    const Image_Header image = Open(file.i16(1024 + 2 * (432 * 477 - 1), -7));
    EXPECT_THAT((std::array{image.x, image.y}), ElementsAre(432, 477));
    EXPECT_EQ(Pixels(image).back(), -7);
    EXPECT_THAT(image.g1.position, Is_At(0, 20.5 - 2 - 238 * 0.25, -2 - 30));
}

// The header gives the slice's centre, which lies (n - 1) / 2 pixels from the first along each axis.
TEST(HDL1, Places_The_First_Pixel_Half_Of_One_Less_Than_The_Count_From_The_Centre) {
    const auto first_pixel = [](bool is_CT, int x, int y) {
        const File_Builder header = is_CT ? HDL1_CT_Header(x, y) : HDL1_MR_Header(x, y).words(422, {0, 0});
        return Open(File_Builder(header).resize(1024 + 2 * x * y)).g1;
    };
    for (const bool is_CT : {true, false}) {
        const Image_Group_Study centre = first_pixel(is_CT, 1, 1);
        for (const int size : {2, 3, 4, 5, 6, 7, 8, 9, 255, 256, 257}) {
            const Image_Group_Study across = first_pixel(is_CT, size, 1), down = first_pixel(is_CT, 1, size);
            const float pixels = static_cast<float>(size - 1) / 2;
            const Vect along_row = centre.position - pixels * across.spacing.x * across.direction_h;
            const Vect along_column = centre.position - pixels * down.spacing.y * down.direction_v;
            EXPECT_LT(across.position.Distance(along_row), 1e-3) << size << (is_CT ? " CT columns" : " MR columns");
            EXPECT_LT(down.position.Distance(along_column), 1e-3) << size << (is_CT ? " CT rows" : " MR rows");
        }
    }
}

TEST(MRH1, Sums_Each_Row_And_Clamps_The_Pixels_But_Not_The_Sum) {
    std::vector<uint8_t> deltas = {0x05, 0x7F, 0x40, 0x80};
    deltas.resize(256);
    deltas.resize(256 + 66, 0x3F);
    deltas.insert(deltas.end(), {0xFF, 0x40});
    const Image_Header image = Open(MRH1_File(deltas));
    const std::vector<int> values = Pixels(image);  // the header's 12 bits do not cut what was decoded
    const std::span pixels(values);
    EXPECT_THAT(pixels.first(4), ElementsAre(5, 4, -60, -188));
    EXPECT_THAT(pixels.subspan(256 + 64, 5), ElementsAre(4095, 4096, 4096, 4093, 0));
}

TEST(QLAB, Opens_A_Volume) {
    const auto file = QLAB_File("DIM1=2, dim2=1;dim3=2 # slices\nndim=3\tdata=Shorts\nscale3=0.5 x dim1=9", "\f");
    const Loaded loaded = Load(Philips_File(File_Builder(file).words(End, {1, 2, 300, -4})));
    EXPECT_EQ(loaded.messages, "    WARNING: unknown key word (ndim) in  QLAB header\n");
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(300, -4));
    EXPECT_EQ(loaded.images[1].g1.spacing.z, 0.5);
    EXPECT_THAT(loaded.images[1].g1.direction_v, Is_At(0, -1, 0));
}

TEST(QLAB, Tells_A_Second_Form_Feed_From_A_Voxel) {
    const auto pixels = [](const char* rest) { return Pixels(Open(QLAB_File("dim1=2 dim2=1 data=byte\n", rest))); };
    EXPECT_THAT(pixels("\f\f\1\2"), ElementsAre(1, 2));
    EXPECT_THAT(pixels("\f\f\f\2"), ElementsAre(12, 2));
    EXPECT_THAT(pixels("\f\f\1"), ElementsAre(12, 1));
    EXPECT_THAT(pixels("\f\1\2\3"), ElementsAre(1, 2));
    // Whatever follows the voxels, they start behind the second form feed.
    for (const char* rest : {"\f\f\1\2\3", "\f\f\1\2\f\f\f", "\f\f\1\2trailer"}) {
        EXPECT_THAT(pixels(rest), ElementsAre(1, 2)) << rest;
    }
    for (const int trailing : {0, 1, 2, 3, 64}) {
        File_Builder file = QLAB_File("dim1=2 dim2=1 data=short\n", "\f\f").words(End, {3084, -300});
        const Loaded loaded = Load(Philips_File(file.resize(file.content().size() + trailing)));
        EXPECT_THAT(Pixels(loaded.images.at(0)), ElementsAre(3084, -300)) << trailing;
    }
}

TEST(JUSTFF, Opens_A_Slice) {
    File_Builder fields = JUSTFF_Fields();
    JUSTFF_Add_Float(fields, 110, 50);
    JUSTFF_Add_Float(fields, 114, -40.7);
    JUSTFF_Add(fields, 203, 5, "120");
    const File_Set files = Philips_File(JUSTFF_With_Pixels(fields));
    const Loaded loaded = Load(files);
    EXPECT_THAT(loaded.messages, HasSubstr("expecting type 4 but got type 5"));

    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 1000));
    EXPECT_THAT(image.g1.position, Is_At(8, 19.5, 30));
    EXPECT_EQ(image.g2.intercept, -1000);
    EXPECT_FLOAT_EQ(image.g2.window_center, -40.7F);
    EXPECT_EQ(image.g3->patient_name.family, "DOE");
    EXPECT_EQ(image.g3->age_years, 45);
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g1.image_date, image.g1.image_time), "19950314102005.250000");
    EXPECT_THAT(Dump(files), HasSubstr("(068) image type ?:        1 = AXIAL\n"));
}

TEST(JUSTFF, Keeps_The_Fractions_Of_The_Window) {
    const std::pair<float, float> cases[] = {{0.25F, 0.5F}, {-40.7F, 0.001F}, {1024.5F, 4095.75F}};
    for (const auto& [center, width] : cases) {
        File_Builder fields = JUSTFF_Fields();
        JUSTFF_Add_Float(fields, 110, center);
        JUSTFF_Add_Float(fields, 111, width);
        const Image_Header image = Load(Philips_File(JUSTFF_With_Pixels(fields))).images.at(0);
        EXPECT_EQ(image.g2.window_center, center);
        EXPECT_EQ(image.g2.window_width, width);
    }
}

TEST(JUSTFF, Turns_A_Pilot_With_The_Tube) {
    const std::tuple<int, float, float> cases[] = {{0, 8, 0}, {90, 0, 8}, {180, -8, 0}, {270, 0, -8}};
    for (const auto& [angle, x, y] : cases) {
        File_Builder fields = JUSTFF_Fields();
        JUSTFF_Add(fields, 104, 1, {"\0", 1});
        JUSTFF_Add_Float(fields, 302, angle);
        EXPECT_THAT(Open(JUSTFF_With_Pixels(fields)).g1.position, Is_At(x, y, 11.5));
    }
}

TEST(Philips, Says_Why_It_Refuses) {
    const std::pair<File_Builder, const char*> cases[] = {
        {HDL1_CT_Header(512, 512, "5").resize(5000), "End of File"},
        {HDL1_Compack_File().words(66, {30000, 30000}), "Too little data"},
        {With_Pixels(HDL1_MR_Header(4, 2).text(120, "1")), "No compression supported"},
        {MRH1_File({}).i32(112, -8), "End of File"},
        {MRH1_File({}).text(108, "IMG2"), "Invalid key:\"MRH1\""},
        {QLAB_File("dim1=1 dim2=1 data=double", "\f12345678"), "missing X, Y or TYPE"},
        {QLAB_File("dim1=65537 dim2=1 data=byte", "\f1"), "Invalid image resolution"},
        {QLAB_File(std::string(260, ' '), "\n"), "line too long"},
        {JUSTFF_Fields(), "invalid file header"},
        {JUSTFF_Fields().i16(End, 105).u8(End, 3), "invalid file header"},  // half a field head at the end
        {JUSTFF_With_Pixels(JUSTFF_Fields().i16(End, 600).u8(End, 6).i32(End, -7)), "invalid file header"},
        {JUSTFF_With_Pixels(JUSTFF_Fields().i16(End, 105).u8(End, 3).i32(End, 4).i32(End, 65539)), "resolution"},
        {JUSTFF_With_Pixels(JUSTFF_Fields().text(6, "XY")), "invalid magic word"},
    };
    for (const auto& [file, reason] : cases) Expect_Refused(Load(Philips_File(file)), reason);
}

}  // namespace
}  // namespace pelm::test
