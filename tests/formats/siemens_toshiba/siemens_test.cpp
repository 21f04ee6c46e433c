#include <gmock/gmock.h>
#include <unistd.h>

#include "convert/file_records.h"
#include "formats/siemens_toshiba/numaris_2.h"
#include "image/pixels.h"
#include "support/dicom_builder.h"
#include "support/formats/expect.h"
#include "support/formats/siemens_files.h"
#include "support/message_log.h"
#include "support/samples.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto NUMARIS_1 = Format_Code::Siemens_NUMARIS_1;
constexpr auto NUMARIS_2 = Format_Code::Siemens_NUMARIS_2;
const std::vector<int> Six = {1, 2, 3, 4, 5, 6};

Loaded Open(const File_Builder& file, Format_Code forced = {}) { return Load(Siemens_Files(file, forced)); }

/// The first record as the header read leaves it, before its position moves to the first pixel.
Image_Header Header(const File_Builder& file, Format_Code forced = {}) {
    const Message_Log log;
    Header_List list = Pelm_Image_Header_Read({}, file.bytes(), forced);
    EXPECT_FALSE(list.empty()) << log.Text();
    return list.empty() ? Image_Header() : list.front();
}

std::string Text(const Pelm_Date& date, const Pelm_Time& time = {}) { return Pelm_Date_Time_To_DICOM(date, time); }

TEST(Siemens, Every_Format_Opens_With_Its_Pixels_And_Patient) {
    using enum Format_Code;
    struct Case {
        File_Set files;
        Format_Code format;
        Modality modality;
        float intercept = 0;
    };
    const Case cases[] = {
        {Siemens_Files(ECAT_File()), Siemens_ECAT, Modality::NM},
        {Siemens_Files(Vision_File()), Siemens_Vision, Modality::MR},
        {Siemens_Files(Vision_File("SOMATOM AR")), Siemens_Somatom_AR, Modality::CT},
        {Siemens_Files(NUMARIS_1_File(), NUMARIS_1), NUMARIS_1, Modality::MR},
        {Siemens_Files(NUMARIS_2_File(), NUMARIS_2), NUMARIS_2, Modality::MR},
        {Siemens_Files(Somatom_Plus_File()), Siemens_Somatom_Plus, Modality::CT, -1024},
        {Siemens_Files(Somatom_Plus_4_File()), Siemens_Somatom_Plus_4, Modality::CT, -1024},
        {Siemens_Files(Somatom_DR_File(false)), Siemens_Somatom_DR, Modality::CT, -1024},
        {Siemens_Files(Somatom_DR_On_Tape(Somatom_DR_File(false))), Siemens_Somatom_DR_Long, Modality::CT, -1024},
        {Siemens_Files(SPF_File()), Siemens_SPF, Modality::US},
    };
    for (const auto& [files, format, modality, intercept] : cases) {
        SCOPED_TRACE(To_Number(format));
        const Loaded loaded = Load(files);
        ASSERT_FALSE(loaded.images.empty()) << loaded.messages;
        EXPECT_EQ(loaded.messages, format == NUMARIS_2 ? "in Siemens_NUMARIS_2_Read_Header_2(SWAB=0000)\n" : "");
        EXPECT_EQ(loaded.format, format);

        const Image_Header& image = loaded.images.front();
        std::vector<int> pixels = Pixels(image);
        pixels.resize(Six.size());
        EXPECT_EQ(pixels, Six);
        EXPECT_EQ(image.modality, modality);
        EXPECT_EQ(image.g2.intercept, intercept);
        EXPECT_EQ(image.g4.manufacturer, "SIEMENS");
        EXPECT_EQ(Pelm_Name_To_Str(image.g3.patient_name), "DOE, JANE");
        EXPECT_EQ(image.g3.patient_ID, image.g4.model == "SOMATOM DR1-25" ? "" : "P42");
    }
}

TEST(Siemens, Says_Why_It_Refuses) {
    File_Builder overlapping = ECAT_File().i16(354, 31).i32(512 + 12, 31);
    for (int i = 0; i < 31; ++i) overlapping.i32(512 + 20 + 16 * i, 3);
    const auto packed = [] { return Somatom_DR_File(true); };

    const std::pair<Loaded, const char*> cases[] = {
        {Open(ECAT_File().text(0, "OLDFMT"), Format_Code::Siemens_ECAT), "old ECAT format"},
        {Open(ECAT_File().i16(50, 1)), "ECAT image type = Sinogram"},
        {Open(ECAT_File().i16(50, 15)), "Invalid image resolution"},
        {Open(ECAT_File().i32(512 + 12, 0)), "Error creating header list"},
        {Open(ECAT_File(2).i16(354, 1)), "Error creating header list"},
        {Open(ECAT_File().i32(512 + 20, 1)), "Invalid matrix block (1)"},
        {Open(ECAT_File().i16(1024, 8)), "Invalid data type (=8)"},
        {Open(ECAT_File().i16(1026, 4)), "Not an image data set"},
        {Open(overlapping), "overlap"},
        {Open(Vision_File().resize(6150)), "End of File while reading: (6 /vs/ 12)"},
        {Open(Vision_File().f64(5000, 0)), "Invalid image resolution (x:0,"},
        {Open(Vision_File().f64(3744, 2 * 65539)), "Invalid image resolution (x:0,"},
        {Open(NUMARIS_1_File().i16(24, 7), NUMARIS_1), "(=measurement) is out of bounds"},
        {Open(NUMARIS_1_File().i16(2, 2000), NUMARIS_1), "(=image_text) is out of bounds"},
        {Open(NUMARIS_1_File().i16(32, -1), NUMARIS_1), "Invalid image offset (-512)"},
        {Open(NUMARIS_2_File().i16(20, 4), NUMARIS_2), "Invalid image offset (-512)"},
        {Open(NUMARIS_2_File().i16(20, 6), NUMARIS_2), "Invalid image offset (512)"},
        {Open(NUMARIS_2_File().i16(0, 11), NUMARIS_2), "Invalid number of directory entries (11)"},
        {Open(Somatom_Plus_File().resize(131071)), "Invalid image resolution"},
        {Open(Somatom_Plus_4_File().i32(5340, 65539)), "Invalid image resolution (x:0,"},
        {Open(packed().resize(2048 + 11)), "row table"},
        {Open(packed().resize(2048 + 12 + 7)), "ends early, in row 2"},
        {Open(packed().words(2048, {-1, 1})), "Invalid margins"},
        {Open(packed().words(2048, {1, -1})), "Invalid margins"},
        {Open(packed().i16(72, 8000).words(2048, std::vector(16000, 4000))), "Too little data"},
        {Open(RDA_File("VectorSize: 3\n")), "End of File while reading: (32 /vs/ 48)"},
        {Open(RDA_File("VectorSize: -1\n")), "Invalid VectorSize"},
        {Open(RDA_File(std::string(260, ':') + '\n')), "line too long in header"},
        {Open(SPF_File("volumeWidth 65539\n")), "Invalid image resolution (x:0,"},
        {Open(SPF_File("data 10\n")), "Invalid image offset (16)"},
        {Open(SPF_File(std::string(1024, 'x'))), "[max= 1024 char]"},
    };
    for (const auto& [loaded, reason] : cases) {
        Expect_Refused(loaded, reason);
        EXPECT_THAT(loaded.messages, Not(HasSubstr("no pixel data")));
    }
}

TEST(Siemens, Dumps_Its_Headers) {
    const std::pair<File_Set, const char*> cases[] = {
        {Siemens_Files(ECAT_File()), "Acquision_Type +3 \\(Static Emission\\)\n.*Bed_Position\\[14\\].*Zfilter_Order"},
        {Siemens_Files(Vision_File()), "Image Date +04/07/1996\n.*Echo Number +2\n.* 1608 \"kV 137\""},
        {Siemens_Files(NUMARIS_1_File(), NUMARIS_1), "Entry\\[3\\] +0008 0000\n.*slice dist. 2 +90.0.*NUMARIS-1 -+\\+"},
        {Siemens_Files(NUMARIS_2_File(), NUMARIS_2),
         "Left Lateral.*CSI sequence\n.*IR \\(Inversion.*ECG Gated\nGating Mode +Breath Gate High\n.*\\| Lab 1 "},
        {Siemens_Files(Somatom_Plus_File()), "Image Number +9 \\(0x9\\)\n.*top side +ANTERIOR"},
        {Siemens_Files(Somatom_Plus_4_File()), "\n Orientation: {9}A L "},
        {Siemens_Files(Somatom_DR_On_Tape(Somatom_DR_File(true))),
         "\\(image file\\).*Archiving mode: {7}B2 \\(256x256 compressed, 12 bits\\).*Image Annotation -{12}\\+"},
        {Siemens_Files(RDA_File("TM: 5%\n")), "\nTM {23} : 5%\n"},
        {Siemens_Files(SPF_File("other 5%\n")), "\n {20}other : 5%\n"},
    };
    for (const auto& [files, pattern] : cases) EXPECT_THAT(Dump(files), testing::ContainsRegex(pattern));
}

TEST(ECAT, Combines_Main_Header_And_Subheader) {
    const Image_Header ima = Header(ECAT_File());
    EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(15, 25, -130));
    EXPECT_THAT(XYZ(ima.g1.spacing), ElementsAre(2.5, 5, -3.75));
    EXPECT_EQ(ima.g1.series_comment, "brain");
    EXPECT_EQ(ima.g1.image_date.year, 2001);
    EXPECT_EQ(ima.g3.patient_sex, 'F');
    EXPECT_EQ(ima.g3.patient_entry, Patient_Entry::Head_First);
    EXPECT_EQ(ima.g3.patient_position, Patient_Position::Supine);
    EXPECT_EQ(ima.g4.scan_time, 1.5);
    EXPECT_EQ(ima.g4.nm.total_dose, 74);
    EXPECT_EQ(ima.g4.nm.image_type_4, "EMISSION");
    EXPECT_THAT(ima.g4.nm.image_correction, ElementsAre("DECY"));
    EXPECT_THAT(ima.g4.nm.energy_window_upper_limit, ElementsAre(650));

    EXPECT_EQ(Load({{{"P_7_1A_X.v", ECAT_File()}}}).images.at(0).g1.series_num, 26);
    EXPECT_EQ(Load({{{"P_7_1A.v", ECAT_File()}}}).images.at(0).g1.series_num, 0);
}

TEST(ECAT, Reads_Every_Data_Type) {
    for (int type = 1; type <= 7; ++type) {
        const Image_Header image = Open(ECAT_File(2, type)).images.at(1);
        const auto& g2 = image.g2;
        EXPECT_NEAR(Image_Pixel_Rescale(Pixels(image)[2], g2.pix_type, g2.intercept, g2.slope), 13, 0.01) << type;
    }
}

TEST(ECAT, The_Scale_Factor_Makes_The_Values) {
    constexpr size_t Scale_Factor_At = 1024 + 26;  // in the first matrix's subheader
    const struct {
        float scale;
        float slope;
    } cases[] = {
        {0.5F, 0.5F},
        {2.5e-4F, 2.5e-4F},
        {-2, -2},
        {0, 1},
        {std::numeric_limits<float>::quiet_NaN(), 1},
        {std::numeric_limits<float>::infinity(), 1},
        {std::numeric_limits<float>::denorm_min(), 1},
    };
    for (const auto& [scale, slope] : cases) {
        for (const int type : {2, 5, 6}) {
            const Image_Header image = Open(ECAT_File(1, type).f32(Scale_Factor_At, scale)).images.at(0);
            if (type != 5) {  // floats fold into integers, with a slope of their own
                EXPECT_EQ(image.g2.slope, slope) << scale << " " << type;
            }
            EXPECT_NEAR(Image_Pixel_Rescale(Pixels(image)[2], image.g2.pix_type, image.g2.intercept, image.g2.slope),
                        3 * slope, std::abs(3e-4 * slope))
                << scale << " " << type;
        }
    }
}

TEST(ECAT, Follows_The_Directory_Chain_And_Keeps_What_It_Lists) {
    const Loaded gated = Open(ECAT_File(33).i16(354, 11).i16(356, 3));
    ASSERT_EQ(gated.images.size(), 33U);
    EXPECT_EQ(Pixels(gated.images[32])[0], 321);
    EXPECT_EQ(XYZ(gated.images[32].g1.position), XYZ(gated.images[0].g1.position));

    const Loaded partial = Open(ECAT_File(2).i16(354, 32767).i16(356, 32767));
    EXPECT_EQ(partial.images.size(), 2U);
    EXPECT_THAT(partial.messages, HasSubstr("Error creating header list"));
}

TEST(Vision, Reads_Geometry_And_The_Fields_Of_Its_Modality) {
    const Image_Header MR = Open(Vision_File().resize(6144 + 100).words(File_Builder::End, Six)).images.at(0);
    EXPECT_EQ(Pixels(MR), Six);
    EXPECT_THAT(XYZ(MR.g1.position), ElementsAre(8, -22, -30));
    EXPECT_THAT(XYZ(MR.g1.direction_v), ElementsAre(0, 1, 0));
    EXPECT_THAT(XYZ(MR.g1.voxel_size), ElementsAre(2, 4, 5));
    EXPECT_EQ(MR.g1.study_ID, "1234");
    EXPECT_EQ(MR.g1.image_num, 7);
    EXPECT_EQ(MR.g3.age_years, 45);
    EXPECT_EQ(MR.g4.mr.echo_number, 2);
    EXPECT_EQ(MR.g4.kvp, 0);

    const Image_Header CT = Load({{{"12A-5.ima", Vision_File("SOMATOM AR")}}}).images.at(0);
    EXPECT_EQ(CT.g4.kvp, 137);
    EXPECT_EQ(CT.g4.mr.repetition_time, 0);
    EXPECT_EQ(CT.g1.study_ID, "");

    EXPECT_EQ(Header(Vision_File().text(5752, " ")).g4.mr.echo_number, 0);
    EXPECT_EQ(Header(Vision_File().f64(3744, 270).f64(5000, 270.0 / 448).resize(9000)).x, 448);
}

TEST(NUMARIS_1, Reads_Its_Sections) {
    const Image_Header ima = Header(NUMARIS_1_File().text(2048 + 99, "R").text(2048 + 236, "R"), NUMARIS_1);
    EXPECT_EQ(ima.g2.high_bit, 11);
    EXPECT_EQ(ima.scan_type, Scan_Type::Axial);
    EXPECT_EQ(ima.g1.spacing.z, 6);
    EXPECT_EQ(ima.g1.position.z, 70);
    EXPECT_EQ(ima.g1.slice_org_horiz, Direction_Code::From_Left);
    EXPECT_EQ(ima.g1.slice_org_vert, Direction_Code::From_Right);
    EXPECT_EQ(Text(ima.g1.image_date), "19880112");
    EXPECT_EQ(ima.g3.patient_weight, 0);
    EXPECT_EQ(ima.g3.patient_entry, Patient_Entry::Feet_First);
    EXPECT_EQ(ima.g3.patient_position, Patient_Position::Decubitus_Right);
    EXPECT_EQ(ima.g4.scan_time, 150);
    EXPECT_EQ(ima.g4.mr.echo_time, 90);

    for (const int echo : {0, -1, 1000}) {
        EXPECT_EQ(Header(NUMARIS_1_File().i16(1024 + 222, echo), NUMARIS_1).g4.mr.echo_time, 0);
    }
    EXPECT_EQ(Header(NUMARIS_1_File().i16(640 + 24, -2), NUMARIS_1).g2.high_bit, 15);
}

TEST(NUMARIS_2, Reads_Its_Sections_With_A_Record_Size_That_Fits) {
    const Image_Header ima = Header(NUMARIS_2_File(1024).i16(4, 4096), NUMARIS_2);
    EXPECT_EQ(ima.ima_offset, 6144);
    EXPECT_EQ(ima.g2.pix_size, 12);
    EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(10, 20, 30));
    EXPECT_EQ(ima.g1.spacing.y, 3);
    EXPECT_EQ(ima.g1.slice_org_horiz, Direction_Code::None);  // although the screen starts with an 'L'
    EXPECT_EQ(Text(ima.g3.birth_date), "19500704");
    EXPECT_EQ(ima.g3.patient_entry, Patient_Entry::Head_First);
    EXPECT_EQ(ima.g3.patient_position, Patient_Position::Decubitus_Left);
    EXPECT_EQ(ima.g4.recon_diameter, 500);
    EXPECT_EQ(ima.g4.scanning_sequence, "IR");
    EXPECT_EQ(ima.g4.model, "MAGNETOM");
    EXPECT_EQ(Header(NUMARIS_2_File().i16(2048 + 148, -2), NUMARIS_2).g2.pix_size, 16);
    EXPECT_EQ(Header(NUMARIS_2_File().i16(2048 + 148, 4093), NUMARIS_2).g2.pix_size, 11);
}

TEST(NUMARIS_2, Skips_What_Lies_Outside_The_Header) {
    const Message_Log log;
    const Overrun_Watch watch;
    const Scoped dump(Header_Dump_Level, Level::Report);
    Image_Header ima;
    ASSERT_TRUE(Siemens_NUMARIS_2_Read_Header_2({}, NUMARIS_2_File().i16(44, 4).resize(3072 + 374).bytes(), ima));
    EXPECT_FALSE(watch.Tripped());
    EXPECT_EQ(log.Count("(=Patient) is out of bounds!"), 1);
    EXPECT_EQ(log.Count("(=Image Text) is out of bounds!"), 1);
    EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(Unset, Unset, 30));  // the pipeline gives x and y 0
    EXPECT_FALSE(Is_Set(ima.g4.recon_diameter));
}

TEST(Somatom_Plus, Places_An_Axial_Slice) {
    const Image_Header ima = Header(Somatom_Plus_File(512));
    EXPECT_EQ(ima.x, 512);
    EXPECT_EQ(ima.g1.spacing.x, 0.5);
    EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(7, -3, -100));
    EXPECT_EQ(ima.g1.image_num, 9);
    EXPECT_EQ(ima.g3.patient_entry, Patient_Entry::Feet_First);
    EXPECT_EQ(ima.g3.patient_position, Patient_Position::Supine);

    const Image_Header model_S = Header(Somatom_Plus_File().text(0xC00, "SOMATOM PLUS S").text(0xCC1, "GT  -12"));
    EXPECT_EQ(model_S.g1.series_num, 9);
    EXPECT_EQ(model_S.g1.image_num, 0);
    EXPECT_EQ(model_S.g4.gantry_tilt, -12);
}

TEST(Somatom_Plus, Places_A_Topogram) {
    File_Builder file = Somatom_Plus_File().text(0xD07, "HEAD    ").i32(0x458, 128);
    const Image_Header front = Header(file);
    EXPECT_EQ(front.scan_type, Scan_Type::Scout | Scan_Type::Coronal);
    EXPECT_EQ(front.g1.spacing.y, 0.5);
    EXPECT_THAT(XYZ(front.g1.position), ElementsAre(0, 0, 100 - 32));
    EXPECT_EQ(front.g3.patient_entry, Patient_Entry::Head_First);

    const Image_Header side = Header(file.text(0xCFD, "ANTERIOR").f32_vax(0x534, 0));
    EXPECT_EQ(side.scan_type, Scan_Type::Scout | Scan_Type::Sagittal);
    EXPECT_EQ(side.g3.patient_position, Patient_Position::Supine);
    EXPECT_FALSE(Is_Set(side.g1.spacing.y));
    EXPECT_EQ(side.g1.position.z, 100);
}

TEST(Somatom_Plus, Overrides_The_DICOM_File_That_Carries_It) {
    const auto image = [](size_t size) {
        return Open(With_Native_Header("SOMATOM HIQ", Somatom_Plus_File().resize(size)).File()).images.at(0);
    };
    const Image_Header whole = image(0xD1C);
    EXPECT_EQ(Pixels(whole), Six);
    EXPECT_EQ(whole.g4.kvp, 137);
    EXPECT_FLOAT_EQ(whole.g1.spacing.x, 256.0F / 3);
    EXPECT_NE(image(0xD1A).g4.kvp, 137);
}

TEST(NUMARIS_2, Completes_The_DICOM_File_That_Carries_It) {
    DICOM_Builder file = With_Native_Header("MAGNETOM", NUMARIS_2_File().i16(0, -1).resize(5632));
    const Image_Header image = Open(file.File()).images.at(0);
    EXPECT_EQ(Pixels(image), Six);
    EXPECT_EQ(image.g4.mr.repetition_time, 600);

    // A header that the decoder does not take is no error in a file that opens without it.
    const Loaded foreign = Open(With_Native_Header("MAGNETOM", NUMARIS_2_File().i16(0, 0x0100).resize(5632)).File());
    EXPECT_EQ(foreign.images.size(), 1U);
    EXPECT_THAT(foreign.messages, Not(HasSubstr("ERROR")));

    // Without a pixel element the pixels are at a fixed place.
    const Loaded bare = Open(file.erase(0x7FE00010).File().words(8192, {6, 5, 4, 3, 2, 1}));
    ASSERT_EQ(bare.images.size(), 1U) << bare.messages;
    EXPECT_THAT(Pixels(bare.images[0]), ElementsAre(6, 5, 4, 3, 2, 1));
}

TEST(Somatom_Plus_4, Reads_Geometry_And_Texts) {
    const Image_Header ima = Load({{{"A1B2-7.ima", Somatom_Plus_4_File()}}}).images.at(0);
    EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(10, 20, 30));
    EXPECT_THAT(XYZ(ima.g1.voxel_size), ElementsAre(2, 4, 5));
    EXPECT_THAT(XYZ(ima.g1.direction_h), ElementsAre(-1, 0, 0));
    EXPECT_EQ(ima.scan_type, Scan_Type::Axial);
    EXPECT_EQ(ima.g1.study_ID, "12");
    EXPECT_THAT(Text(ima.g1.image_date, ima.g1.image_time), testing::StartsWith("19970304101530"));
    EXPECT_EQ(ima.g3.hospital_name, "St  Mary");
}

TEST(Somatom_DR, Decodes_An_Image_From_Tape) {
    const Image_Header image = Open(Somatom_DR_On_Tape(Somatom_DR_File(true))).images.at(0);
    EXPECT_EQ(Pixels(image), Somatom_DR_Decoded);
    EXPECT_EQ(image.g2.intercept, 0);
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(0, -150, 40));
    EXPECT_THAT(XYZ(image.g1.direction_h), ElementsAre(1, 0, 0));
    EXPECT_THAT(XYZ(image.g1.direction_v), ElementsAre(0, 1, 0));
    EXPECT_EQ(image.g1.spacing.x, 2);
    EXPECT_EQ(image.g1.image_num, 17);
    EXPECT_THAT(Text(image.g1.image_date, image.g1.image_time), testing::StartsWith("19880112102030"));
    EXPECT_EQ(image.g3.patient_entry, Patient_Entry::Feet_First);
    EXPECT_EQ(image.g3.patient_position, Patient_Position::Decubitus_Right);
}

TEST(Somatom_DR, An_Unknown_Model_Is_Named_Only_In_The_Dump) {
    EXPECT_EQ(Open(Somatom_DR_File(false)).images.at(0).g4.model, "SOMATOM DR1-25");
    const File_Builder unknown = Somatom_DR_File(false).i16(2, 999);
    const Loaded loaded = Open(unknown);
    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
    EXPECT_EQ(loaded.images[0].g4.model, "");
    EXPECT_THAT(Dump(Siemens_Files(unknown)), HasSubstr("invalid value"));
}

TEST(RDA, Reads_Values_Behind_Their_Blank_And_The_Spectrum) {
    const Image_Header ima = Header(RDA_File("PatientSex: M\nPatientPosition: FFP\nPatientAge: 045Y\nDwellTime:500\n"));
    EXPECT_EQ(To_Number(ima.format), 0x1106);
    EXPECT_EQ(ima.g3.patient_ID, "P42");
    EXPECT_EQ(ima.g3.patient_sex, 'M');
    EXPECT_EQ(ima.g3.patient_entry, Patient_Entry::Feet_First);
    EXPECT_EQ(ima.g3.patient_position, Patient_Position::Prone);
    EXPECT_EQ(ima.g3.age_years, 45);
    EXPECT_EQ(ima.g4.spectro.dwell_time, 0.5);

    const Spectro_Data& signal = ima.g4.spectro.data.at(0);
    EXPECT_THAT(signal.x, ElementsAre(0, 1));
    EXPECT_THAT(signal.y, ElementsAre(1.5, 3.5));
    EXPECT_THAT(signal.i, ElementsAre(-2.5, -4.5));
}

TEST(RDA, Reads_A_Real_Export) {
    const std::string path = Samples_Folder() + "refused/spectrum.rda";
    if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no samples";
    Image_Header ima = Pelm_Image_Header_Read({}, path).at(0);
    EXPECT_EQ(ima.g3.patient_sex, 'O');
    EXPECT_EQ(Text(ima.g1.study_date), "20160429");
    EXPECT_EQ(ima.g4.spectro.data.at(0).n(), 1024U);
}

TEST(SPF, Keeps_Interleaved_Keys_Apart_And_Stops_At_An_Empty_Line) {
    const Loaded loaded = Open(SPF_File("imageNumber \"8\"\nvoxelDepth\t9\nlastname X\n\nvolumeWidth 1\n"));
    ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
    const Image_Header& image = loaded.images[1];
    EXPECT_THAT(Pixels(image), ElementsAre(7, 8, 9, 10, 11, 12));
    EXPECT_THAT(XYZ(image.g1.spacing), ElementsAre(2, 4, Unset));
    EXPECT_EQ(image.g1.series_num, 8);
    EXPECT_EQ(image.g3.patient_name.family, "DOE");
    EXPECT_EQ(Text(image.g3.birth_date), "19500704");
}

}  // namespace
}  // namespace pelm::test
