#include <gmock/gmock.h>

#include <cmath>

#include "convert/file_records.h"
#include "formats/other/kretz.h"
#include "formats/other/mvl_medison.h"
#include "formats/other/mvl_samsung.h"
#include "support/formats/expect.h"
#include "support/formats/ultrasound_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr double Radian = 57.29578;

Loaded Open(const File_Builder& file, const char* name = "volume") { return Load({{{name, file}}}); }

/// The records as the reader leaves them, before the pipeline fills their gaps.
template <class Reader>
Header_List Records(Reader read, const File_Builder& file) {
    const Message_Log log;
    Header_List list = {Image_Header_For(nullptr, file.bytes()).value()};
    if constexpr (std::invocable<Reader, Window_Handle, Header_List&>) {
        EXPECT_TRUE(read(nullptr, list)) << log.Text();
    } else {
        EXPECT_TRUE(read(nullptr, list.front())) << log.Text();
    }
    return list;
}

void Expect_Two_Slices(const Loaded& loaded, Format_Code format) {
    EXPECT_EQ(loaded.messages, "");
    EXPECT_EQ(loaded.format, format);
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_EQ(loaded.images[1].x, 3);
    EXPECT_EQ(loaded.images[1].modality, Modality::US);
    EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(7, 8, 9, 10, 11, 12));
}

const Kretz_Record Kretz_Voxels{0xD0000001, Counting_Voxels(12)};

Image_Header Kretz_Header(Kretz_Records records) {
    records.push_back(Kretz_Voxels);
    return Records(KretzFile_Read_Header, Kretz_Stream(records)).front();
}

TEST(Kretz, Opens_Voxels_Of_Every_Depth) {
    for (const int bytes : {1, 2, 4}) {
        const Loaded loaded = Open(Kretz_Stream(Kretz_Sector(bytes)));
        Expect_Two_Slices(loaded, Format_Code::Kretz);
        const Image_Header& image = loaded.images.at(0);
        EXPECT_EQ(image.g2.pix_size, 8 * bytes);
        EXPECT_EQ(image.g3.patient_ID, "K42");
        EXPECT_EQ(image.g3.patient_name.given, "JANE");
        EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g3.birth_date, image.g1.image_time), "19800229102005");
        EXPECT_EQ(image.g4.us.technique, "GRAY");
    }
}

TEST(Kretz, Sweeps_Are_Angles_Or_Distances) {
    const Image_Header sector = Kretz_Header(Kretz_Sector());
    EXPECT_THAT(sector.g1.position, Is_At(8, 2 * Radian, Radian));
    EXPECT_THAT(sector.g1.spacing, Is_At(0.5, -0.75 * Radian, 0.5 * Radian));
    EXPECT_EQ(sector.g1.spacing.t, 0.25);
    EXPECT_EQ(sector.g1.aux_float, -2);
    EXPECT_EQ(To_Number(sector.g1.orient_code), 0x6548);
    EXPECT_FLOAT_EQ(sector.g4.us.region.at(0).reference_value_x, 0.825F);

    std::vector<double> distances(1101);
    distances.back() = 2200;
    const Image_Header linear = Kretz_Header({{0xC3000001, Doubles(distances)}, {0xC3000101, Doubles({0, 1})}});
    EXPECT_FLOAT_EQ(linear.g1.spacing.z, 0.2F);
    EXPECT_EQ(To_Number(linear.g1.orient_code), 0x0544);
}

TEST(Kretz, Makes_Nothing_Of_Values_That_Are_Missing) {
    const Image_Header ima = Kretz_Header({{0x01500012, Doubles({0})},
                                           {0x01100001, File_Builder().text(0, "later")},
                                           {0xC0000001, File_Builder().u8(0, 9)},
                                           {0xC1000001, File_Builder().i32(0, 1)},
                                           {0xC1000001, Doubles({1, 2, 3})},
                                           {0xC2000001, Doubles({20})},
                                           {0xC3000001, Doubles({1})},
                                           {0xC3000002}});
    EXPECT_EQ(ima.x, 3);
    EXPECT_EQ(ima.g3.patient_ID, "K42");
    EXPECT_EQ(ima.g1.spacing, Vect(Unset));
    EXPECT_THAT(XYZ(ima.g1.position), ElementsAre(0, Unset, testing::FloatEq(Radian)));
    EXPECT_EQ(ima.g4.us.region.at(0).delta_x, 0);
    EXPECT_EQ(ima.g4.us.region.at(0).reference_value_y, 0);
}

TEST(Kretz, Shows_The_First_Data_Set) {
    const Loaded loaded = Open(Kretz_Stream({{0xD0000001, Counting_Voxels(13)}, {0xD0000101, Counting_Voxels(24)}}));
    EXPECT_THAT(loaded.messages, HasSubstr("This file contain 2 datasets"));
    EXPECT_THAT(Pixels(loaded.images.at(0)), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST(Kretz, Says_Why_It_Refuses) {
    Expect_Refused({
        {Open(Kretz_Stream({Kretz_Voxels, {0x12340001, File_Builder(), -8}})), "(1234,0001) invalid length"},
        {Open(Kretz_Stream({Kretz_Voxels, {0x12340001, File_Builder(), INT32_MAX}})), "invalid length"},
        {Open(Kretz_Stream({{0x00021100}, Kretz_Voxels})), "Compression not supported"},
        {Open(Kretz_Stream({})), "No voxel data"},
        {Open(Kretz_Stream({{0xD0000001, Counting_Voxels(11)}})), "End of File while reading: (11 /vs/ 12)"},
        {Open(Kretz_Stream({{0xD1000001, Counting_Voxels(20)}})), "Compression: Lossy"},
        {Open(Kretz_Stream({{0xD2000001, Counting_Voxels(20)}})), "Compression: Lossless"},
        {Load({{{"a", Kretz_Stream({Kretz_Voxels}).text(15, "x")}}, Format_Code::Kretz}), "Expecting \"Kretz File\""},
    });
}

TEST(Kretz, Volume_Follows_Its_DICOM_Picture) {
    const Loaded loaded = Open(Kretz_In_DICOM(Kretz_Stream(Kretz_Sector())));
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 3U);
    EXPECT_THAT(Pixels(loaded.images[0]), ElementsAre(9, 8, 7, 6));
    EXPECT_THAT(Pixels(loaded.images[2]), ElementsAre(7, 8, 9, 10, 11, 12));
    EXPECT_FLOAT_EQ(loaded.images[2].g4.us.region.at(0).delta_x, 0.05F);

    const Loaded damaged = Open(Kretz_In_DICOM(Kretz_Stream({})));
    EXPECT_EQ(damaged.images.size(), 1U);
    EXPECT_THAT(damaged.messages, HasSubstr("No voxel data"));
}

TEST(Medison, Opens) {
    const Loaded loaded = Open(Medison_File());
    Expect_Two_Slices(loaded, Format_Code::Medison);
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(image.g1.spacing, Is_At(0.25, 0.5, 0.75));
    EXPECT_EQ(Pelm_Name_To_DICOM(image.g3.patient_name), "DOE^JANE");
    EXPECT_EQ(image.g3.hospital_name, "The General Hospital of Seoul");
    EXPECT_EQ(Open(Medison_File().words(3130, {3, 1, 4})).images.at(0).y, 4);
}

TEST(MVL_Medison, Opens_Cartesian_And_Sector_Volumes) {
    for (const int code : {3, 0, 65}) {
        const Loaded loaded = Open(MVL_Medison_File(code), "a.mvl");
        Expect_Two_Slices(loaded, Format_Code::MVL_Medison);
        const Image_Header& image = loaded.images.at(0);
        EXPECT_EQ(image.g1.study_ID, "S7");
        EXPECT_EQ(image.g3.patient_name.family, "DOE");
        EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g1.study_date, image.g1.study_time), "20190305102005");
    }
    const Image_Header cartesian = Open(MVL_Medison_File(3), "a.mvl").images.at(0);
    EXPECT_FALSE(Is_Set(cartesian.g1.position));  // only a sweep places a volume

    const Image_Header sector = Records(MVL_Medison_Read_Header, MVL_Medison_File(0)).front();
    EXPECT_THAT(sector.g1.position, Is_At(12, Radian, -0.5 * Radian));
    EXPECT_THAT(sector.g1.spacing, Is_At(1.5, 0.25 * Radian, 0.5 * Radian));
    EXPECT_EQ(sector.g1.aux_float, -7);

    const Image_Header single = Records(MVL_Medison_Read_Header, MVL_Medison_File(0, 1, 1, 1)).front();
    EXPECT_THAT(single.g1.spacing, Is_At(0.3977, 0.3977, 0.3977));
}

TEST(MVL_Medison, Says_Why_It_Refuses) {
    const auto with_slices = [](double z) { return Open(MVL_Medison_File(0).f64(4 + 8 * 58, z), "a.mvl"); };
    Expect_Refused({
        {Open(MVL_Medison_File(66), "a.mvl"), "Invalid MVL scan code (66)"},
        {Open(MVL_Medison_File(128), "a.mvl"), "Invalid MVL scan code (-128)"},
        {with_slices(65538), "Invalid image resolution"},
        {with_slices(NAN), "Invalid image resolution"},
    });
}

TEST(MVL_Samsung, Centres_A_Cartesian_Volume) {
    const File_Builder file = MVL_Samsung_File(MVL_Sized({MVL_Integer("nVolumeWidth", 2),
                                                          {"dVoxelSize", Doubles({0.0005})},
                                                          {"dProbeViewAngle", Doubles({1})},
                                                          MVL_Voxels("Data")}));
    const Loaded loaded = Open(file, "a.mvl");
    Expect_Two_Slices(loaded, Format_Code::MVL_Samsung);
    // 3 x 2 x 2 voxels of 0.5 mm: the centre lies (n - 1) / 2 voxels from the first, one and a half.
    EXPECT_THAT(loaded.images.at(0).g1.position, Is_At(-0.5, -0.25, -0.25));

    const Header_List unsized = Records(MVL_Samsung_Read_Header, MVL_Samsung_File(MVL_Sized({MVL_Voxels("Data")})));
    EXPECT_FALSE(Has_Any_Coordinate(unsized[0].g1.position));
}

TEST(MVL_Samsung, Spreads_Angles_Over_The_Lines_Known_So_Far) {
    const MVL_Streams sector = {{"dMotorSwingAngle", Doubles({1})},
                                {"dProbeViewAngle", Doubles({0.5})},
                                {"dImagescanOffset", Doubles({100})},
                                {"dZOffset", Doubles({30})},
                                MVL_Voxels("Data")};
    const Image_Header sized = Records(MVL_Samsung_Read_Header, MVL_Samsung_File(MVL_Sized(sector))).front();
    EXPECT_THAT(sized.g1.position, Is_At(13, 90 + Radian / 4, 90 - Radian / 2));
    EXPECT_THAT(sized.g1.spacing, Is_At(Unset, -Radian / 2, Radian));
    EXPECT_EQ(sized.g1.aux_float, -3);

    const Image_Header early = Records(MVL_Samsung_Read_Header, MVL_Samsung_File(sector)).front();
    EXPECT_EQ(early.g1.position, sized.g1.position);
    EXPECT_EQ(early.g1.spacing, Vect(Unset));
}

TEST(MVL_Samsung, Gives_Every_Cine_Volume_A_Record) {
    MVL_Streams cine;
    for (int i = 0; i < 12; ++i) cine.push_back(MVL_Voxels("VolumeCine" + std::to_string(1000 + i), 10 * i));
    const Loaded loaded = Open(MVL_Samsung_File(MVL_Sized(cine)), "scan3_045b.mvl");
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 24U);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(Pixels(loaded.images[2 * i])[0], 10 * i);
        EXPECT_EQ(loaded.images[2 * i].g1.acquisition_num, i + 1);
        EXPECT_EQ(loaded.images[2 * i].g1.series_num, 45);
    }
    EXPECT_EQ(loaded.images[0].g1.acquisitions_in_study, 11);
}

TEST(MVL_Samsung, Takes_No_More_Volumes_Than_The_File_Could_Hold) {
    File_Builder file = MVL_Samsung_File(MVL_Sized({MVL_Voxels("Data"), MVL_Integer("VolumeCine0001", 0)}));
    constexpr int Data_At = 1024 + 4 * 128, Cine_At = Data_At + 128;
    const Loaded loaded =
        Open(file.i32(Cine_At + 116, file.bytes().i32(Data_At + 116)).i32(Cine_At + 120, 4096), "a.mvl");
    EXPECT_EQ(loaded.images.size(), 2U);
    EXPECT_THAT(loaded.messages, HasSubstr("too short for all its volumes"));
}

TEST(MVL_Samsung, Says_Why_It_Refuses) {
    const auto open = [](const MVL_Streams& more) { return Open(MVL_Samsung_File(MVL_Sized(more)), "a.mvl"); };
    const File_Builder cut = MVL_Samsung_File(MVL_Sized({MVL_Voxels("Data")})).resize(6000);
    MVL_Streams repeated(8, MVL_Voxels("Data"));
    repeated.insert(repeated.end(), {{"Data", Counting_Voxels(20000)}, MVL_Voxels("VolumeCine0001")});
    Expect_Refused({
        {open({}), "No voxel data"},
        {open(repeated), "Too many \"Data\" streams"},
        {open({{"Data", Counting_Voxels(12)}}), "No voxel data"},
        {open({MVL_Integer("nVolumeDepth", 65538), MVL_Voxels("Data")}), "(nVolumeDepth:65538)"},
        {open({MVL_Integer("nVolumeWidth", -1), MVL_Voxels("Data")}), "(nVolumeWidth:-1)"},
        {open({MVL_Integer("nVolumeDepth", 683), MVL_Voxels("Data")}), "(4096 /vs/ 4098)"},
        {Open(cut, "a.mvl"), "Jump past EoF in MVL file!"},
    });
    EXPECT_THAT(Open(cut, "a.mvl").messages, Not(HasSubstr("Problem reading")));  // once in a run
}

TEST(Ultrasound_Volumes, Dump_Their_Headers) {
    const std::pair<File_Builder, const char*> cases[] = {
        {Kretz_Stream(Kretz_Sector()), " note\n(1234,0001) (8 bytes)            val:2.5"},
        {Medison_File().u8(1220, 6).u8(688, 4), "Palette for CFM mode:4\n"},
        {MVL_Medison_File(0), "2B60 [006]:    3.00000 Thickness? (mm)\n"},
        {MVL_Samsung_File({{"dAngles", Doubles({1, 2, 3, 4, 5, 6, 7, 8, 9})}}), "4  ...          6 "},
    };
    for (const auto& [file, line] : cases) EXPECT_THAT(Dump({{{"volume", file}}}), HasSubstr(line));
}

}  // namespace
}  // namespace pelm::test
