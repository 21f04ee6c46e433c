#include <gmock/gmock.h>

#include "support/formats/expect.h"
#include "support/formats/ge_files.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

Loaded Load_PET(const std::string& data_lines) { return Load(GE_File(GEMS_PET_Start() + data_lines)); }

TEST(GEMS_PET, Gives_A_Record_Per_Image_In_Frame_And_Slice_Order) {
    const Loaded loaded =
        Load_PET(GEMS_PET_Slice("F2", 1, 30) + GEMS_PET_Slice("F1", 2, 20) + GEMS_PET_Slice("F1", 1, '\n'));
    EXPECT_THAT(loaded.messages, Not(testing::ContainsRegex("ERROR|WARNING")));
    ASSERT_THAT(First_Pixels(loaded), ElementsAre('\n', 20, 30));
    EXPECT_EQ(loaded.images[1].g1.series_num, 7);
    EXPECT_EQ(loaded.images[1].g1.image_num, 2);

    const Image_Header& image = loaded.images[2];
    const Image_Group_Study& g1 = image.g1;
    EXPECT_THAT(Pixels(image), ElementsAre(30, -30));
    EXPECT_THAT((std::array{g1.spacing.x, g1.spacing.y, g1.position.z, image.g2.slope}), ElementsAre(2.5, 4, 30, 0.5));
    EXPECT_THAT((std::array<int, 4>{g1.series_num, g1.acquisition_num, g1.image_num, g1.images_in_acquisition}),
                ElementsAre(8, 2, 1, 3));
    EXPECT_TRUE(Has(image.image_flags, Image_Flag::Directions_Given));
    EXPECT_EQ(image.g4.table_height, 95);
    EXPECT_EQ(image.g4.scan_diameter, 550);
    EXPECT_EQ(image.g4.anatomical_location, "ORBITAL_M");

    EXPECT_EQ(image.g3->patient_name.given, "JANE");
    EXPECT_EQ(image.g3->patient_ID, "ID-7");
    EXPECT_EQ(image.g3->patient_sex, 'F');
    EXPECT_EQ(image.g3->patient_size, 1.75);
    EXPECT_THAT(Pelm_Date_Time_To_DICOM(g1.study_date, g1.study_time), testing::StartsWith("19990317102030"));
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(g1.series_date, g1.series_time), "19990318");
    for (const DICOM_Tag tag : {0x0020000D, 0x0020000E, 0x00200052}) {
        EXPECT_NE(DICOM_Attribute_Find(image.DICOM_attributes.list(), tag), nullptr);
    }
}

TEST(GEMS_PET, Keeps_The_Good_Images_Of_A_Faulty_File) {
    const Scoped trace(Trace_Level, 1);  // the trace of the slots must not follow their claimed number
    const std::string line = "image|F1|2|blob9|2|1|16\n";
    const std::tuple<std::string, std::vector<int>, const char*> cases[] = {
        {GEMS_PET_Slice("F1", 1, 6), {6}, "read 2 images in 2 frames"},
        {GEMS_PET_Slice("F1", INT32_MAX, 6), {5, 6}, "To many images in frame 1!"},
        {GEMS_PET_Slice("F1", 0, 6), {5}, "Invalid slice number (0)"},
        {GEMS_PET_Slice("F9", 1, 6), {5}, "Unable to locate frame/image relationship!"},
        {"frame|F3|-4\n" + GEMS_PET_Slice("F3", 1, 6), {5, 6}, "To many images in frame 3!"},
        {line + "blob8\n4\nbinary\nabcd\n", {5}, "No pixel data for slice 2 of frame 1!"},
        {line + "curve|1\nblob9\n4\nbinary\nabcd\n", {5}, "Unnown group! (=curve)"},
        {line + "blob9\n2\nbinary\nab\ntext that follows\n", {5}, "End of File while reading: (2 /vs/ 4)"},
        {line + "blob9\n2147483647\nbinary\nabc", {5}, "End of File while reading: (3 /vs/ 4)"},
        {"image|F1|2|blob9|1|1|8\nblob9\n1\nbinary\na", {5, 'a'}, "Mismatch images in frame 1!"},
    };
    for (const auto& [lines, pixels, message] : cases) {
        const Loaded loaded = Load_PET(GEMS_PET_Slice("F1", 1, 5) + lines);
        EXPECT_EQ(First_Pixels(loaded), pixels) << message;
        EXPECT_THAT(loaded.messages, HasSubstr(message));
    }
}

TEST(GEMS_PET, Does_Not_Copy_An_Endless_Text_Into_Every_Record) {
    std::string text = GEMS_PET_Start() + GEMS_PET_Slice("F1", 1, 5);
    text.insert(text.find("ID-7"), 100'000, 'x');
    EXPECT_EQ(Load(GE_File(text)).images.at(0).g3->patient_ID.size(), 1024U);
}

TEST(GEMS_PET, Says_Why_It_Refuses) {
    std::string declared_twice = GEMS_PET_Start();
    declared_twice.insert(declared_twice.find("curve"), "exam|again\n");
    const std::pair<Loaded, const char*> cases[] = {
        {Load(GE_File(declared_twice)), "ERROR: reading dictionary"},
        {Load_PET(GEMS_PET_Slice("F1", 1, 5) + "-12\nbinary\n"), "Invalid block length (-12)"},
        {Load_PET("image|F1|1|blob1|2|1|16\n"), "The file holds no image"},
    };
    for (const auto& [loaded, reason] : cases) Expect_Refused(loaded, reason);
}

TEST(GEMS_PET, Dumps_Its_Groups) {
    EXPECT_THAT(Dump(GE_File(GEMS_PET_Start())),
                HasSubstr("---- ---- Group: patient ---- ----\n        patient_name = DOE^JANE\n"));
}

TEST(Lunar, Traces_At_Most_Forty_Records_And_Is_Refused) {
    const Scoped trace(Trace_Level, 1);
    const Loaded loaded = Load(GE_File(Lunar_File(41)));
    EXPECT_EQ(loaded.format, Format_Code::GE_Lunar);
    EXPECT_THAT(loaded.messages, HasSubstr("[0010] a code: 00A1, size: 6, data: scan_1\n[0060] b code: 0001"));
    EXPECT_THAT(loaded.messages, HasSubstr("b code: 0028, size: 2, data: ok\n    ERROR: Invalid image resolution"));

    EXPECT_THAT(Load(GE_File(Lunar_File(0))).messages, HasSubstr("scan_1\n    ERROR: Invalid image resolution"));
    EXPECT_THAT(Load(GE_File(Lunar_File(1).i16(98, 500))).messages, HasSubstr("End of File"));
}

}  // namespace
}  // namespace pelm::test
