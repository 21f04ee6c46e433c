#include "viewer/overlay.h"

#include <cmath>

#include "image/orientation.h"
#include "images.h"

namespace pelm::test {
namespace {

std::string Page_Text(const Image_Header& ima, Overlay_Page page) {
    std::string text;
    for (const Overlay_Block& block : Overlay_Text(ima, page)) {
        for (const auto& [label, value] : block.lines) text.append(label).append(": ").append(value).append("; ");
    }
    return text;
}

TEST(Overlay, Pages_Show_Only_What_The_Header_Tells) {
    Image_Header ima = Row_Image<int16_t>({0, 10});
    Make_Pelm_Name(ima.g3.write().patient_name, "DOE", "JANE");
    Pelm_Date_Set(ima.g1.study_date, 2019, 3, 5);
    Pelm_Time_Set_Float(ima.g1.study_time, 10, 20, 5.25F);
    ima.g3.write().patient_ID = "  ";
    ima.g3.write().patient_weight = NAN;
    ima.g3.write().patient_position = static_cast<Patient_Position>(200);
    ima.g4.mr.write().echo_time = 30;
    ima.g2.intercept = -5;
    ima.format = Format_Code::BMP;
    EXPECT_EQ(Page_Text(ima, Overlay_Page::Patient_Study), "Name: DOE, JANE; Date: 05 Mar 2019  10:20:05; ");
    EXPECT_THAT(Page_Text(ima, Overlay_Page::Series_Geometry), Not(testing::ContainsRegex("mm|Posture")));
    EXPECT_EQ(Page_Text(ima, Overlay_Page::Equipment_Acquisition), "Timing: TE 30 ms; ");
    EXPECT_THAT(Page_Text(ima, Overlay_Page::File_Pixels), HasSubstr("Format: BMP; "));
    EXPECT_THAT(Page_Text(ima, Overlay_Page::File_Pixels), HasSubstr("16-bit signed; "));
    EXPECT_THAT(Page_Text(ima, Overlay_Page::File_Pixels), HasSubstr("Range: -5 to 5; "));
}

TEST(Overlay, A_Time_Point_Is_Labelled_By_Its_Time_Where_It_Has_One) {
    Image_Header ima = Row_Image<int16_t>({0, 10});
    ima.time_num = 3;
    EXPECT_THAT(Page_Text(ima, Overlay_Page::Series_Geometry), HasSubstr("Time point: 3; "));
    ima.g1.frame_time_vector = {16};
    EXPECT_THAT(Page_Text(ima, Overlay_Page::Series_Geometry), HasSubstr("Time point: 3 at 16 ms; "));
    ima.g1.frame_time_vector = {0, 16};  // a source's, not one image's
    EXPECT_THAT(Page_Text(ima, Overlay_Page::Series_Geometry), HasSubstr("Time point: 3; "));
}

TEST(Overlay, A_Size_Made_From_Another_Is_Marked_As_Derived) {
    Image_Header ima = Row_Image<int16_t>({0, 10});
    ima.g1.voxel_size.z = 3;
    ima.g1.spacing.z = 4;
    EXPECT_THAT(Page_Text(ima, Overlay_Page::Series_Geometry), HasSubstr("Thickness: 3 mm; Slice spacing: 4 mm; "));
    ima.image_flags = Image_Flag::Slice_Spacing_Derived;
    EXPECT_THAT(Page_Text(ima, Overlay_Page::Series_Geometry),
                HasSubstr("Thickness: 3 mm; Slice spacing: 4 mm (derived); "));
    ima.image_flags = Image_Flag::Thickness_Derived;
    EXPECT_THAT(Page_Text(ima, Overlay_Page::Series_Geometry),
                HasSubstr("Thickness: 3 mm (derived); Slice spacing: 4 mm; "));
}

TEST(Overlay, Orientation_Letters_Need_Given_Directions) {
    Image_Header ima;
    ima.g1.direction_h = {0.6, 0.8, 0};
    ima.g1.direction_v = {0, 0.1, -1};
    EXPECT_FALSE(Image_Orientation_Letters(ima));

    ima.image_flags = Image_Flag::Direction_H_Given;
    const auto [left, right, top, bottom] = Image_Orientation_Letters(ima).value();
    EXPECT_THAT((std::vector{left, right, top, bottom}), ElementsAre("AR", "PL", "H", "F"));

    ima.g1.direction_h = {NAN, INFINITY, 0};
    EXPECT_EQ(Image_Orientation_Letters(ima)->left, "");
}

TEST(Overlay, The_Readout_Gives_Real_Values) {
    Image_Header ct = Row_Image<int16_t>({24, -2000});
    ct.g2.intercept = -1024;
    ct.g2.pix_units = "HU";
    ct.g2.pix_fill = -2000;
    EXPECT_EQ(Pixel_Value_Text(ct, {0, 0}), "-1000 HU");
    EXPECT_EQ(Pixel_Value_Text(ct, {1, 0}), "padding");
    EXPECT_THAT(Page_Text(ct, Overlay_Page::File_Pixels), HasSubstr("Padding: -3024 HU; ")) << "in the range's units";
    EXPECT_EQ(Pixel_Value_Text(Row_Image<uint32_t>({4294967295}, Pixel_Type::UInt32), {0, 0}), "4294967295");
    EXPECT_EQ(Pixel_Value_Text(Row_Image<uint8_t>({1, 2, 3}, Pixel_Type::RGB_8), {0, 0}), "R 1  G 2  B 3");

    const Image_Header floats = Row_Image<float>({-700, 0.0123F, 0, 1000}, Pixel_Type::Float);
    EXPECT_EQ(Pixel_Value_Text(floats, {1, 0}), "0.0123");
    EXPECT_EQ(Pixel_Value_Text(floats, {2, 0}), "0");

    // Beyond single precision a double would read as infinite.
    const Image_Header doubles = Row_Image<double>({-1e300, 0.1, 1e300}, Pixel_Type::Double);
    EXPECT_EQ(Pixel_Value_Text(doubles, {0, 0}), "-1e+300");
    EXPECT_EQ(Pixel_Value_Text(doubles, {1, 0}), "0.1");
}

TEST(Overlay, The_Readout_Gives_A_Position_Only_For_An_Image_That_Has_One) {
    Image_Header ima;
    ima.g1.direction_h = {0, 1, 0};
    ima.g1.direction_v = {0, 0, -1};
    ima.g1.spacing = {0.5, 2, 1};
    EXPECT_EQ(Pixel_Position_Text(ima, {4, 3}), "");

    ima.g1.position = {10, 20, 30};
    Image_Header_Orient(nullptr, ima);
    EXPECT_EQ(Pixel_Position_Text(ima, {4, 3}), "10.0, 22.0, 24.0 mm");
}

}  // namespace
}  // namespace pelm::test

#include "convert/load.h"
#include "support/dicom_builder.h"

namespace pelm::test {
namespace {

// A place needs a position, and a plane a stated orientation; neither is shown from what was only derived.
TEST(Overlay, Shows_Only_A_Position_And_A_Plane_That_The_File_States) {
    const auto shown = [](DICOM_Builder image) {
        const Message_Log log;
        const Load_Result loaded = Image_Load_Memory(nullptr, image.pixel_words({1, 2}).File().bytes());
        if (loaded.images.size() != 1) return log.Text();
        const Image_Header& ima = loaded.images.front();
        return Page_Text(ima, Overlay_Page::Series_Geometry) + "readout: " + Pixel_Position_Text(ima, {1, 0});
    };
    const std::string full = shown(DICOM_Image(2, 1));
    EXPECT_THAT(full, HasSubstr("Plane: AXIAL; "));
    EXPECT_THAT(full, HasSubstr("First pixel: -10.0, -20.0, 30.0 mm; "));
    EXPECT_THAT(full, HasSubstr("readout: -9.5, -20.0, 30.0 mm"));

    const std::string unplaced = shown(DICOM_Image(2, 1).erase(0x00200032));
    EXPECT_THAT(unplaced, HasSubstr("Along a row: 1.000, 0.000, 0.000; "));
    EXPECT_THAT(unplaced, Not(HasSubstr("First pixel")));
    EXPECT_THAT(unplaced, testing::EndsWith("readout: "));

    // A position at the origin is a position.
    const std::string at_origin = shown(DICOM_Image(2, 1).numbers(0x00200032, VR::DS, {0, 0, 0}));
    EXPECT_THAT(at_origin, HasSubstr("First pixel: 0.0, 0.0, 0.0 mm; "));
    EXPECT_THAT(at_origin, testing::EndsWith("readout: 0.5, 0.0, 0.0 mm"));

    // Nor is one beyond any number, nor anything made from it.
    const std::string not_a_number = shown(DICOM_Image(2, 1).text(0x00200032, VR::DS, "1\\1e999\\3"));
    EXPECT_THAT(not_a_number, Not(HasSubstr("First pixel")));
    EXPECT_THAT(not_a_number, Not(testing::ContainsRegex("nan|NaN")));
    EXPECT_THAT(not_a_number, testing::EndsWith("readout: "));
    const Message_Log log;
    const DICOM_Builder unreadable = DICOM_Image(2, 1).text(0x00200032, VR::DS, "1\\1e999\\3").pixel_words({1, 2});
    static_cast<void>(Image_Load_Memory(nullptr, unreadable.File().bytes()));
    EXPECT_EQ(log.Count("The image position is not three finite numbers: it is ignored"), 1);

    const std::string unoriented = shown(DICOM_Image(2, 1).erase(0x00200037));
    EXPECT_THAT(unoriented, Not(HasSubstr("Plane")));
    EXPECT_THAT(unoriented, Not(HasSubstr("Along a row")));
    EXPECT_THAT(unoriented, HasSubstr("First pixel: -10.0, -20.0, 30.0 mm; "));
}

}  // namespace
}  // namespace pelm::test

namespace pelm::test {
namespace {

// A position that the file does not state, but that the steps make from a slice location, a table position or the
// frame before, places nothing: it names no first pixel.
TEST(Overlay, Shows_No_First_Pixel_That_Was_Made_From_Other_Fields) {
    const auto first_pixels = [](DICOM_Builder image, int frames) {
        const Message_Log log;
        std::vector<int> words(2 * static_cast<size_t>(frames));
        const Load_Result loaded = Image_Load_Memory(nullptr, image.pixel_words(words).File().bytes());
        std::string text;
        for (const Image_Header& ima : loaded.images) {
            const std::string page = Page_Text(ima, Overlay_Page::Series_Geometry);
            const size_t at = page.find("First pixel: ");
            text +=
                (at == std::string::npos ? std::string("none") : page.substr(at + 13, page.find(';', at) - at - 13)) +
                " | " + Pixel_Position_Text(ima, {1, 0}) + "\n";
        }
        return loaded.images.empty() ? log.Text() : text;
    };
    const DICOM_Builder unplaced = DICOM_Image(2, 1).erase(0x00200032);
    const struct {
        const char* what;
        DICOM_Builder image;
        int frames;
        const char* shown;
    } cases[] = {
        {"stated", DICOM_Image(2, 1), 1, "-10.0, -20.0, 30.0 mm | -9.5, -20.0, 30.0 mm\n"},
        {"stated frames", DICOM_Image(2, 1, 2).numbers(0x00180088, VR::DS, {4}), 2,
         "-10.0, -20.0, 30.0 mm | -9.5, -20.0, 30.0 mm\n-10.0, -20.0, 34.0 mm | -9.5, -20.0, 34.0 mm\n"},
        {"slice location", DICOM_Builder(unplaced).numbers(0x00201041, VR::DS, {42}), 1, "none | \n"},
        {"frames stepped from none", DICOM_Builder(unplaced).size(2, 1, 3).numbers(0x00180088, VR::DS, {4}), 3,
         "none | \nnone | \nnone | \n"},
    };
    for (const auto& [what, image, frames, shown] : cases) EXPECT_EQ(first_pixels(image, frames), shown) << what;
}

}  // namespace
}  // namespace pelm::test
