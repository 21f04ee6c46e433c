#include <gmock/gmock.h>

#include "support/formats/elscint_files.h"
#include "support/formats/expect.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Loaded Load_Slice(const File_Builder& file) { return Load({{{"slice", file}}}); }

TEST(Elscint, Opens_A_Plain_Slice) {
    const Loaded loaded = Load_Slice(Elscint_Plain());
    EXPECT_EQ(loaded.messages, "");
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_EQ(image.g2.intercept, -1000);
    EXPECT_EQ(image.g2.window_center, 40);
    EXPECT_EQ(image.g1.position, Vect(-3 - 0.75, 20 + 5 - 0.25, 100));
    EXPECT_EQ(image.g1.spacing.z, 8);
    EXPECT_EQ(image.g1.voxel_size.z, 5);
    EXPECT_EQ(image.g1.study_num, 40000);
    EXPECT_EQ(image.g3->patient_name.given, "JANE");
    EXPECT_EQ(image.g3->patient_ID, "ID-123456789");
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g3->birth_date, {}), "19411001");

    for (const int coding : {255, 256}) {
        EXPECT_EQ(Pixels(Load_Slice(Elscint_Plain().i16(376, coding)).images.at(0))[7], 8);
    }
    EXPECT_THAT(Dump({{{"slice", Elscint_Plain()}}}),
                AllOf(HasSubstr("Slice type:       rotational\n"), HasSubstr(" (from 41 53)\n"),
                      HasSubstr("Bed Increment:    8.00 mm\n"), HasSubstr("Image x pix size: 0.5 mm\n")));
}

TEST(Elscint, Places_Coronal_Slices_And_Scouts) {
    const Image_Header coronal = Load_Slice(Elscint_Plain().u8(348, 0x07).i16(378, 2)).images.at(0);
    EXPECT_EQ(coronal.scan_type, Scan_Type::Coronal);
    EXPECT_EQ(coronal.g1.direction_h, Vect(-1, 0, 0));
    EXPECT_EQ(coronal.g1.direction_v, Vect(0, 0, -1));

    // Feet first and prone, seen from the side.
    const Image_Header scout = Load_Slice(Elscint_Plain().i32(300, 0).i16(188, 90).u8(348, 0)).images.at(0);
    EXPECT_EQ(scout.scan_type, Scan_Type::Scout | Scan_Type::Sagittal);
    EXPECT_EQ(scout.g4.exposure, 25);
    EXPECT_EQ(scout.g1.position, Vect(0, -20 - 3 - 0.75, -104 - 5 + 0.25));

    EXPECT_EQ(Load_Slice(Elscint_Plain().u8(348, 0).i16(196, 1500)).images.at(0).g4.gantry_tilt, -15);
}

TEST(Elscint, Decodes_Rows) {
    const File_Builder file = Elscint_Coded(
        6, {
               {0, 0, 100, 0, 5, 0, 0x40, 0x3F, 0x05, 0x80, 0x00, 0xC0, 9,
                0},  // +63, -64, +5, and -16384, which is too low
               {},
               {1, 0, 0xFF, 0x0F, 4, 0, 0x01, 0x01, 0, 0x7F, 7, 0},  // 4095, +1, +1, which is too high, and -1
               {2, 0, 5, 0, 0, 0, 9, 0},                             // a count of 0 ignores the last word
               {0xFF, 0xFF, 5, 0, 2, 0, 0, 0x02, 9, 0},              // starts left of the image
               {5, 0, 5, 0, 2, 0, 0, 0x02, 9, 0},                    // ends right of it
           });
    // 4096 stands as decoded, though the header declares 12 bits.
    const std::vector<int> expected = {
        100, 163, 99, 104, 104, 9, 0, 0, 0, 0, 0, 0, 0, 4095, 4096, 4096, 4095, 7,
        0,   0,   5,  0,   0,   0, 7, 9, 0, 0, 0, 0, 0, 0,    0,    0,    0,    5,
    };
    EXPECT_EQ(Pixels(Load_Slice(file).images.at(0)), expected);
    EXPECT_EQ(Pixels(Load_From_Memory({{{"", file}}}).images.at(0)), expected);
}

TEST(Elscint, Refuses_Bad_Rows) {
    const auto second_row = [](uint8_t count) { return Elscint_Coded(9, {{}, {0, 0, 1, 0, count, 0, 1, 1, 1, 0}}); };
    const std::pair<File_Builder, const char*> cases[] = {
        {second_row(6), "Bad line length, line 1"},
        {second_row(3).i16(1026, -1), "Bad line length, line 1"},
        {second_row(3).i16(1026, 3), "Bad line length, line 1"},
        {second_row(3).i16(1026, 5121), "Bad line length, line 1"},
        {second_row(3).i16(1026, 6), "End of File"},
        {second_row(3).i16(372, 1023), "Too many rows"},
        {second_row(3).words(370, {30000, 1000}), "Too little data"},
        {second_row(3).i16(370, -9), "Invalid image resolution"},
    };
    for (const auto& [file, reason] : cases) Expect_Refused(Load_Slice(file), reason);
}

TEST(Esteen, Gathers_An_Image_From_Its_Six_Files) {
    const Loaded loaded = Load(Esteen_Files());
    EXPECT_EQ(loaded.messages, "");  // the faults in "m1log.txt" pass in silence
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 260));
    EXPECT_EQ(image.g2.slope, 0.25);
    EXPECT_EQ(image.g2.window_width, 300);
    EXPECT_EQ(image.g1.position, Vect(-20 - 50, 10 - 50, 30));
    EXPECT_EQ(image.g1.study_ID, "1234");
    EXPECT_EQ(image.g1.image_num, 7);
    EXPECT_EQ(image.g1.series_num, 2);
    EXPECT_EQ(image.g3->patient_name.given, "JOHN");
    EXPECT_EQ(image.g3->patient_sex, 'M');
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g3->birth_date, {}), "19601224");
    EXPECT_EQ(image.g3->patient_position, Patient_Position::Prone);
    EXPECT_EQ(image.g3->patient_entry, Patient_Entry::Feet_First);
    EXPECT_EQ(image.g4.mr->repetition_time, 500);
    EXPECT_THAT(Dump(Esteen_Files()), HasSubstr("     repetition_time: 500 (TR)\n"));
}

TEST(Esteen, Drops_Lines_That_It_Cannot_Use) {
    const std::pair<std::string, std::string> cases[] = {
        {"size=1 1 32", ""},
        {"$size = 1 1", ""},
        {"scale_factor = 0", ""},
        {"TR (ms) = [0] 500 (repetition)", "Unknown argument: TR"},
        {"a = b = 1", "Error parsing line: a = b = 1 (2!=0)"},
        {"a=b=1", "Error parsing line: a=b=1 (2!=0)"},
        {"size x=1", "Error parsing line: size x=1 (1!=0)"},
        {"size (mm) [0] 1", "Error parsing line: size (mm) [0] 1 ((mm)!=\"=\")"},
        {"size = 1 2 3 4 5", "Error parsing line: size = 1 2 3 4 5 "},
        {"size = (none)", "Error parsing line: size = (none) "},
    };
    for (const auto& [line, warning] : cases) {
        const Loaded loaded = Load({{{"a_disp_2.vff", Esteen_VFF(line)}}});
        EXPECT_EQ(loaded.messages, warning.empty() ? "" : "    WARNING: " + warning + "\n");
        EXPECT_EQ(loaded.images.at(0).x, 2) << line;
        EXPECT_EQ(loaded.images.at(0).g2.slope, 1) << line;
    }
}

TEST(Esteen, Says_Why_It_Refuses) {
    File_Set without_pixels = Esteen_Files();
    without_pixels.files.pop_back();
    const std::pair<File_Set, const char*> cases[] = {
        {without_pixels, "missing files \".rot\", \".vff\", or \"_disp\""},
        {{{{"a.vff", Esteen_VFF("\f\n")}}}, "Expecting 0x20 but got 0x0A"},
        {{{{"a.vff", Esteen_VFF("size=65538 2")}}}, "Invalid image resolution"},
    };
    for (const auto& [files, reason] : cases) Expect_Refused(Load(files), reason);
}

}  // namespace
}  // namespace pelm::test
