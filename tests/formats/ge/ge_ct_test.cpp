// PACE, Sytec and CT 9800.

#include <gmock/gmock.h>

#include "support/formats/expect.h"
#include "support/formats/ge_files.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

Image_Header Open(const File_Builder& file) {
    Loaded loaded = Load(GE_File(file));
    EXPECT_EQ(loaded.messages, "");
    return loaded.images.at(0);
}

void Expect_Refusals(std::initializer_list<std::pair<File_Builder, const char*>> cases) {
    for (const auto& [file, reason] : cases) Expect_Refused(Load(GE_File(file)), reason);
}

TEST(PACE, Opens_ACT_Slice) {
    const Image_Header image = Open(PACE_File().text(PACE_Image + 618, "@RM 45 @MC"));
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 6, 7, -8));
    EXPECT_THAT(XYZ(image.g1.voxel_size), ElementsAre(50, 100, 5));
    // The centre (0, -4, 30) moved by the reconstruction's (2, -3), less (n - 1) / 2 pixels of 50 and 100 mm.
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(2 - 1.5 * 50, -4 - 3 - 0.5 * 100, 30));
    EXPECT_EQ(image.g4.slice_location, 4);
    EXPECT_EQ(image.g2.slope, 1);

    EXPECT_EQ(image.g3->patient_name.given, "JANE");
    EXPECT_EQ(image.g3->patient_ID, "ID-7");
    EXPECT_THAT((std::array{image.g3->age_years, image.g3->age_days}), ElementsAre(45, 12));
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g1.study_date, image.g1.study_time), "19940305102030.500000");
    EXPECT_THAT((std::array{image.g1.series_num, image.g1.acquisition_num, image.g1.image_num}),
                ElementsAre(12, 105, 5));
    EXPECT_THAT(image.g1.image_comment, testing::EndsWith("Motion Correction ON RM MIP Image (angle =  45 )"));
    EXPECT_EQ(image.g4.anatomical_reference, "(A-P):A  (L-R):R");
    EXPECT_EQ(Pelm_Time_Seconds(image.g4.contrast_start), 10 * 3600 + 21 * 60 + 15);

    const Image_Group_Equipment& g4 = image.g4;
    EXPECT_THAT((std::array{g4.recon_diameter, g4.scan_diameter, g4.table_height, g4.scan_time, g4.kvp}),
                ElementsAre(200, 250, 120, 1.5, 120));
}

TEST(PACE, Opens_An_MR_Slice) {
    auto file = PACE_File().u8(6, 2).text(PACE_Image + 144, "02:30").text(PACE_Image + 264, ".8 2000");
    const Image_Header image = Open(file.text(PACE_Image + 80, "COR "));
    EXPECT_EQ(image.scan_type, Scan_Type::Axial | Scan_Type::Coronal);
    EXPECT_THAT((std::array{image.g4.scan_time, image.g4.mr->averages, image.g4.mr->repetition_time}),
                ElementsAre(150, 0.75, 2000));
    EXPECT_FALSE(Is_Set(image.g4.table_height));
}

TEST(PACE, Turns_Directions_With_The_Patient) {
    const std::tuple<const char*, Vect, Vect> cases[] = {
        {"HFS", {1, 0, 0}, {0, 1, 0}},  {"HFP", {-1, 0, 0}, {0, -1, 0}}, {"HFL", {0, -1, 0}, {1, 0, 0}},
        {"HFR", {0, 1, 0}, {-1, 0, 0}}, {"FFS", {-1, 0, 0}, {0, 1, 0}},  {"FFP", {1, 0, 0}, {0, -1, 0}},
        {"FFL", {0, 1, 0}, {1, 0, 0}},  {"FFR", {0, -1, 0}, {-1, 0, 0}},
    };
    for (const auto& [posture, h, v] : cases) {
        const Image_Header image = Open(PACE_File().text(PACE_Image + 64, posture));
        EXPECT_EQ(XYZ(image.g1.direction_h), XYZ(h)) << posture;
        EXPECT_EQ(XYZ(image.g1.direction_v), XYZ(v)) << posture;
    }
}

TEST(PACE, Decodes_Values_Differences_And_Runs) {
    EXPECT_THAT(Pixels(Open(PACE_Compressed({0, 10, 0x80, 2, 0x81, 2, 0xF0, 0x81, 0, 0x80, 1, 0x81, 0x81, 2}))),
                ElementsAre(10, 12, 12, 12, -4, 0x181, 0x181, 0x181));
}

TEST(PACE, Says_Why_It_Refuses) {
    const auto with_length = [](int length) { return PACE_Compressed({}).i32(PACE_Image + 538, length); };
    Expect_Refusals({
        {PACE_File().text(PACE_Image, "!IMX"), "Misplaced key work \"!IMG\""},
        {PACE_File().u8(6, 16), "Unsupported Modality \"DC\""},
        {PACE_File().u8(6, 3), "Unsupported Modality (03)"},
        {PACE_File().resize(1552), "(1552 /vs/ 2048)"},
        {PACE_File().i16(PACE_Image + 416, 0), "Invalid image resolution"},
        {with_length(1), "Invalid length"},
        {with_length(513), "Invalid length"},
        {with_length(512).words(PACE_Image + 416, {32767, 32767}), "ends before the image does"},
        {PACE_Compressed({0, 1, 0x81, 6, 0x05}), "ends before the image does"},
        {PACE_Compressed({0, 1, 0x81}), "ends before the image does"},
        {PACE_Compressed({0, 1, 0x81, 8}), "past the last pixel"},
    });
}

TEST(PACE, Dumps_Its_Header) {
    const std::string dump = Dump(GE_File(PACE_File().f32(PACE_Image + 352, 7).text(PACE_Image + 661, " second")));
    EXPECT_THAT(dump, HasSubstr("Modality/Type:            CT Quantec (CTPace)\n"));
    EXPECT_THAT(dump, HasSubstr("Image Pos Y:                 -7.00 mm\n"));
    EXPECT_THAT(dump, HasSubstr("\n" + std::string(26, ' ') + "second\nPixel Size:"));
}

TEST(Sytec, Opens_A_Slice) {
    const Image_Header image = Open(Sytec_File());
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, -6));
    EXPECT_EQ(image.g2.intercept, -1024);
    EXPECT_THAT(XYZ(image.g1.voxel_size), ElementsAre(0.5, 0.75, 5));
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(1, 2, 30));
    EXPECT_THAT(XYZ(image.g1.direction_h), ElementsAre(1, 0, 0));
    EXPECT_THAT(XYZ(image.g1.direction_v), ElementsAre(0, 1, 0));
    EXPECT_EQ(image.g3->patient_name.family, "DOE");
    EXPECT_EQ(image.g3->patient_ID, "ID-7");
    EXPECT_EQ(image.g1.study_date.year, 1994);
    EXPECT_EQ(image.g4.kvp, 120);

    Expect_Refusals({
        {Sytec_File().resize(5000), "(5000 /vs/ 5820)"},
        {Sytec_File().i32(3256, 0x10010), "Invalid bits per pixel"},
    });
}

TEST(Sytec, Dumps_The_Orientation_Of_Scouts_Only) {
    auto file = Sytec_File().i16(2310, 2);
    EXPECT_THAT(Dump(GE_File(file)), HasSubstr("San type:             Axial\nSerie start:"));
    const std::string scout = Dump(GE_File(file.i16(1124, 3).i32(2204, 0)));
    EXPECT_THAT(scout, HasSubstr("Scout\nOrientation:          lateral\n"));
    EXPECT_THAT(scout, HasSubstr("Date of image:        \n"));
}

File_Builder Whole_Rows() { return CT9800_File(2, {}, {0x03, 0xE8, 0xBF, 0xC0, 0x00, 0x07}); }

TEST(CT9800, Opens_A_Slice_Of_Whole_Rows) {
    const Image_Header image = Open(Whole_Rows());
    EXPECT_THAT(Pixels(image), ElementsAre(1000, 1063, 999, 7));
    EXPECT_EQ(image.g2.intercept, -1000);
    EXPECT_THAT(XYZ(image.g1.voxel_size), ElementsAre(50, 50, 5));
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(-25, -25, -30));
    EXPECT_EQ(image.g3->patient_name.given, "JANE");
    EXPECT_EQ(image.g3->patient_ID, "ID-7");
    EXPECT_EQ(image.g3->patient_position, Patient_Position::Supine);
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g1.study_date, {}), "19860317");
}

TEST(CT9800, Centres_The_Runs_Of_An_Image_Map) {
    EXPECT_THAT(Pixels(Open(CT9800_File(4, {0, 1, 2, 0}, {0x00, 9, 0x81, 0x82, 0x80, 0xFF, 0x01, 0x00}))),
                ElementsAre(0, 0, 0, 0, 0, 9, 10, 0, 12, 12, 11, 256, 0, 0, 0, 0));
}

TEST(CT9800, Scout_Has_Its_Own_Dimensions_And_Pixel_Size) {
    constexpr size_t I = CT9800_Image;
    const Image_Header image = Open(Whole_Rows().i16(I + 434, 2).i16(I + 262, 2).i16(I + 272, 1).i16(I + 470, 1));
    EXPECT_THAT(Pixels(image), ElementsAre(1000, 1063));
    EXPECT_EQ(image.scan_type, Scan_Type::Scout | Scan_Type::Sagittal);
    EXPECT_EQ(image.g1.voxel_size.y, 50);
    EXPECT_EQ(image.g1.spacing.y, 100);  // still from the diameter
}

TEST(CT9800, Says_Why_It_Refuses) {
    Expect_Refusals({
        {Whole_Rows().i16(68, -1), "Invalid directory entry (exam:"},
        {Whole_Rows().i16(82, -1), "Invalid directory entry (ima head:"},
        {Whole_Rows().i16(76, 0), "Invalid directory entry (ima data:"},
        {Whole_Rows().i16(76, 2000), "Invalid directory entry (ima data:"},
        {Whole_Rows().i16(80, 9), "End of File"},
        {CT9800_File(2, {}, {0x81, 0x81, 0x81, 0x00}), "ends before the image does"},
        {CT9800_File(32767, {}, {0x81}), "ends before the image does"},
        {CT9800_File(2, {1, 1}, {0x81, 0x81, 0x81}), "ends before the image does"},
        {CT9800_File(2, {0, 2}, {0x81, 0x81, 0x81, 0x81}), "Invalid image map (row 1"},
        {CT9800_File(2, {-1, 0}, {0x81}), "Invalid image map (row 0"},
        {CT9800_File(32767, std::vector<int>(32767), {0}), "inside the header"},  // the map runs into the pixels
    });
}

TEST(CT9800, Dumps_Its_Headers) {
    const std::string dump = Dump(GE_File(Whole_Rows().i16(CT9800_Image + 100, 9)));
    EXPECT_THAT(dump, HasSubstr("Exam start:           17 Mar 1986  10:20:30\nExam end:             \n"));
    EXPECT_THAT(dump, HasSubstr("Recon fiel of View:   head\n"));
    EXPECT_THAT(dump, HasSubstr("Image map used:       no\n"));
    EXPECT_THAT(dump, HasSubstr("WARNING: Invalid value for AP orient. (val=9)"));
    EXPECT_THAT(dump, Not(HasSubstr("?")));
}

TEST(CT9800, Dumps_The_Exam_Clock_Through_Decimal_Hours) {
    // Hours in single precision are good to about two seconds at 5000 hours and to 14 at 32767.
    const auto exam_start = [](int hour, int minute, int second) {
        const std::string dump = Dump(GE_File(Whole_Rows()
                                                  .i16(CT9800_Exam + 250, static_cast<int16_t>(hour))
                                                  .i16(CT9800_Exam + 252, static_cast<int16_t>(minute))
                                                  .i16(CT9800_Exam + 254, static_cast<int16_t>(second))));
        const size_t at = dump.find("Exam start:");
        return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
    };
    EXPECT_EQ(exam_start(10, 20, 30), "Exam start:           17 Mar 1986  10:20:30");
    EXPECT_EQ(exam_start(10, 75, 0), "Exam start:           17 Mar 1986  11:15:00");
    EXPECT_EQ(exam_start(5000, 0, 1), "Exam start:           11 Oct 1986  08:00:02");
    EXPECT_EQ(exam_start(32767, 0, 30), "Exam start:           11 Dec 1989  07:00:28");
}

}  // namespace
}  // namespace pelm::test
