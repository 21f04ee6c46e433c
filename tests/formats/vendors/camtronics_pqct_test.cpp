#include <gmock/gmock.h>

#include "convert/file_records.h"
#include "formats/vendors/dichte_pqct.h"
#include "support/formats/camtronics_files.h"
#include "support/formats/expect.h"
#include "support/formats/pqct_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const Camtronics_Payload Raw = {1, 2, 3, 4, 5, 6};

TEST(Camtronics, Shows_The_Raw_Frames_Of_A_Mixed_Run) {
    Camtronics_Payload damaged = Camtronics_JPEG();
    damaged.resize(damaged.size() - 8);
    const File_Set set = Camtronics_Files(Camtronics_Run({Raw, Camtronics_JPEG(), damaged, {7, 8, 9, 10, 11, 12}}));

    const Loaded loaded = Load(set);
    EXPECT_THAT(loaded.messages, HasSubstr("Bad JPEG data for frame #3"));
    EXPECT_THAT(loaded.messages, HasSubstr("Unable to read JPEG image"));
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_THAT(Pixels(loaded.images[0]), ElementsAre(1, 2, 3, 4, 5, 6));
    const Image_Header& last = loaded.images[1];
    EXPECT_THAT(Pixels(last), ElementsAre(7, 8, 9, 10, 11, 12));
    EXPECT_THAT((std::array<int, 3>{last.g1.series_num, last.g1.image_num, last.g1.temporal_position}),
                ElementsAre(6, 4, 3));
    EXPECT_EQ(last.g1.spacing.y, 2);
    EXPECT_FALSE(Is_Set(last.g1.position));  // the run states none for the bottom row to move
    EXPECT_EQ(Pelm_Name_To_DICOM(last.g3.patient_name), "DOE^JANE");
    EXPECT_THAT((std::array{last.g1.study_date.day, last.g1.series_date.day}), ElementsAre(4, 5));
    EXPECT_THAT(Dump(set), HasSubstr(" Series number:         6\n"));

    const Temp_Dir folder;
    const Message_Log log;
    const Image_Header jpeg = Pelm_Image_Header_Read(nullptr, set.Write(folder)).at(1);
    EXPECT_THAT((std::array<int, 2>{jpeg.x, jpeg.ima_offset}), ElementsAre(4, 472 + 1030));
    EXPECT_FALSE(Has(jpeg.scan_type, Scan_Type::Screen_Save));
}

TEST(Camtronics, Takes_Attributes_But_No_Layout_From_The_Next_File) {
    File_Set set = Camtronics_Files(Camtronics_Run({Raw}));
    set.files.push_back(Camtronics_Attributes());
    const Loaded loaded = Load(set);
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 1U);
    const Image_Header& image = loaded.images[0];
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(image.g3.patient_name.given, "RICHARD");
    EXPECT_EQ(image.g3.patient_ID, "ID-42");
    EXPECT_FALSE(Is_Set(image.g1.spacing.x));
    EXPECT_EQ(image.g4.pixel_aspect, 1);

    set.files.back().content[472 + 16] = 0x7F;  // a frame that claims more than the file holds
    EXPECT_EQ(Load(set).images.at(0).g3.patient_name.given, "RICHARD");

    set.files.back().content[191] = 9;  // those of another run
    EXPECT_EQ(Load(set).images.at(0).g3.patient_name.given, "JANE");
}

TEST(Camtronics, Keeps_The_Frames_Before_It_Gets_Lost) {
    constexpr size_t Second_Frame_At = 472 + 1030;
    for (const size_t field : {Second_Frame_At + 12, Second_Frame_At + 16}) {
        const Loaded loaded = Load(Camtronics_Files(Camtronics_Run({Raw, Raw}).i32(field, 1023)));
        EXPECT_EQ(loaded.images.size(), 1U);
        EXPECT_THAT(loaded.messages, HasSubstr("I got lost during scan of file at image 2"));
    }
}

TEST(Camtronics, Says_Why_It_Refuses) {
    const std::pair<File_Set, const char*> cases[] = {
        {Camtronics_Files(Camtronics_Run({Raw}).i32(212, 0)), "no usable frame"},
        {Camtronics_Files(Camtronics_Run({{1, 2}, Raw}).i32(212, 1)), "Frame #1 is too short"},
        {Camtronics_Files(Camtronics_Run({{0xFF, 0xD8, 0, 0}})), "Bad JPEG header for frame #1"},
        {Camtronics_Files(Camtronics_Run({Raw}).i32(224, 65539)), "Invalid image resolution"},
        {{{Camtronics_Attributes()}}, "This is not an image!"},
        {{{{"run", Camtronics_Run({Raw})}, {"header.dat", "short"}}}, "Error reading file \"header\""},
        {{{{"HEADER", Camtronics_Run({Raw})}}, Format_Code::Camtronics_XA}, "process the header file"},
    };
    for (const auto& [set, reason] : cases) Expect_Refused(Load(set), reason);
}

TEST(PQCT, Opens_A_Single_Image_With_Or_Without_Companions) {
    File_Set set = PQCT_Files(PQCT_Image());
    const Image_Header image = Load(set).images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 4, 2, 5, 3, 6));  // stored column by column
    EXPECT_THAT((std::array{image.g1.spacing.x, image.g1.position.z, image.g4.kvp}), ElementsAre(0.5, 14, 58));
    EXPECT_THAT((std::array{image.g3.patient_ID, image.g3.patient_name.given, image.g1.study_ID, image.g2.pix_units}),
                ElementsAre("ID-42", "JANE", "Study 9", "mg/cc"));
    EXPECT_EQ(image.g1.image_date.year, 2000);
    EXPECT_EQ(image.g1.slice_org_horiz, Direction_Code::From_Left);
    EXPECT_THAT(Dump(set), HasSubstr("    Device Type :   XCT3000.TYP\n"));

    set.files[0].name = "X0004711.M01";
    const Image_Group_Patient alone = Load(set).images.at(0).g3;
    EXPECT_THAT((std::array{alone.patient_ID, alone.patient_name.family}), ElementsAre("4711", "ROE"));
    EXPECT_EQ(alone.birth_date.year, 1950);
    EXPECT_EQ(alone.patient_sex, 'M');
}

TEST(PQCT, Calibrates_From_The_File_Or_The_Device_Type) {
    constexpr size_t Slope_At = 8 + 386, Intercept_At = 8 + 394, Device_At = 8 + 1043;
    const std::tuple<File_Builder, float, float> cases[] = {
        {PQCT_Image().f64(Slope_At, 2000), -341, 1.495F},
        {PQCT_Image().f64(Slope_At, 2000).f64(Intercept_At, -100), -100, 2},
        {PQCT_Image().text(Device_At, "xct"), 0, 1},
    };
    for (const auto& [file, intercept, slope] : cases) {
        const Loaded loaded = Load(PQCT_Files(file));
        EXPECT_EQ(loaded.images.at(0).g2.intercept, intercept);
        EXPECT_EQ(loaded.images.at(0).g2.slope, slope);
        EXPECT_EQ(loaded.messages.find("Your Device Type is") != std::string::npos, intercept == 0);
    }
}

TEST(PQCT, Mosaic_Has_All_Strips_But_The_Last_And_At_Most_16) {
    for (const auto& [strips, shown] : {std::pair{1, 0}, {3, 2}, {19, 16}}) {
        std::vector<int> wanted(416);  // a row, since the image is transposed
        for (int x = 0; x < 26 * shown; ++x) wanted[x] = x % 26 == 25 ? 1028 : x / 26 + 1;
        const std::vector<int> pixels = Pixels(Load(PQCT_Files(PQCT_Mosaic(strips))).images.at(0));
        EXPECT_EQ(std::vector(pixels.end() - 416, pixels.end()), wanted);
    }
}

TEST(PQCT, A_Strip_Is_Read_Only_When_Its_Rows_Lie_Before_The_Next_Record) {
    constexpr size_t Strip_Bytes = 416 * 25 * 2;
    std::vector<size_t> payloads = {0, 1, Strip_Bytes / 2, 19526};  // the last as a real scanner's file has it
    for (size_t payload = Strip_Bytes - 9; payload <= Strip_Bytes + 9; ++payload) payloads.push_back(payload);
    for (const size_t payload : payloads) {
        SCOPED_TRACE(testing::Message() << payload << " bytes a strip");
        const Loaded loaded = Load(PQCT_Files(PQCT_Mosaic(3, payload)));
        if (payload < Strip_Bytes) {
            Expect_Refused(loaded, "Strip 1 has " + std::to_string(payload) +
                                       " bytes of pixels before the next record, not the 20800 of its 25 rows");
            continue;
        }
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        const std::vector<int> pixels = Pixels(loaded.images[0]);
        // Transposed: a row of the image crosses every strip, 25 values and a separator each.
        for (int x = 0; x < 52; ++x) EXPECT_EQ(pixels[x], x % 26 == 25 ? 1028 : x / 26 + 1) << x;
    }
}

TEST(PQCT, Counts_Days_Exactly) {
    const std::pair<int32_t, int> cases[] = {
        {693596, 0},        {693597, 19000102}, {693655, 19000301}, {700000, 19170715},
        {730120, 20000101}, {730122, 20000103}, {730179, 20000229}, {INT32_MAX, 0},
    };
    for (const auto& [number, wanted] : cases) {
        const auto date = Dichte_pQCT_Day_To_Date(number);
        EXPECT_EQ(date ? date->year * 10000 + date->month * 100 + date->day : 0, wanted);
    }
}

TEST(PQCT, Says_Why_It_Refuses) {
    const std::pair<File_Builder, const char*> cases[] = {
        {PQCT_Mosaic(2).i32(12, -1), "Invalid number of strips"},
        {PQCT_Mosaic(2).i32(12, INT32_MAX), "End of File"},
        {PQCT_Mosaic(2).i32(16, 1066), "record too short (1066 /vs/ 1067)"},
        {PQCT_Mosaic(2).i32(16 + 1069 + 520, 0), "Invalid image offset (5)"},
        {PQCT_Image().i32(1077, 220).u8(1077 + 218, 2), "record too short (220 /vs/ 221)"},
        {PQCT_Image().i32(1597, -12), "record too short"},
    };
    for (const auto& [file, reason] : cases) Expect_Refused(Load(PQCT_Files(file)), reason);
}

}  // namespace
}  // namespace pelm::test
