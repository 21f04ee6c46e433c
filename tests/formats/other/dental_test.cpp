#include <gmock/gmock.h>

#include <filesystem>

#include "convert/file_records.h"
#include "formats/other/sirona.h"
#include "support/formats/dental_files.h"
#include "support/formats/expect.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

File_Set With(File_Set set, size_t index, std::vector<uint8_t> content) {
    set.files[index].content = std::move(content);
    return set;
}

TEST(J_Morita, Opens_With_Its_Companions) {
    const Loaded loaded = Load(JMorita_Files());
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(-1, -2, -3, -4, -5, -6));

    const Image_Header& image = loaded.images[0];
    EXPECT_EQ(image.x, 3);
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(-40, -35, -30));
    EXPECT_THAT(XYZ(image.g1.spacing), ElementsAre(0.125, 0.25, 0.5));
    EXPECT_EQ(image.g1.image_extent.x, 40);
    EXPECT_EQ(image.g2.window_width, 900);
    EXPECT_EQ(Pelm_Name_To_DICOM(image.g3.patient_name), "DOE^JANE");
    EXPECT_EQ(image.g3.patient_ID, "M7");
    EXPECT_THAT(Pelm_Date_Time_To_DICOM(image.g1.image_date, image.g1.image_time), HasSubstr("20170315143025.12"));

    const Image_Group_Equipment& g4 = image.g4;
    EXPECT_THAT((std::array{g4.kvp, g4.tube_current, g4.distance_source_patient, g4.distance_source_detector}),
                ElementsAre(90, 8, 500, 700));
    EXPECT_EQ(g4.filter, "\"G1\"");
}

TEST(J_Morita, Needs_No_Keys) {
    const Loaded loaded = Load(With(JMorita_Files(), 0, JMorita_Volume("").content()));
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_EQ(loaded.images[0].g4.filter, "soft");
    EXPECT_EQ(Load({{JMorita_Files().files[0]}}).images.at(0).g4.kvp, 70);
}

TEST(J_Morita, Takes_Nothing_From_The_Working_Directory_For_A_Memory_Input) {
    namespace fs = std::filesystem;
    const Temp_Dir folder;
    const fs::path before = fs::current_path();
    fs::current_path(fs::path(JMorita_Files().Write(folder)).parent_path());
    const Loaded loaded = Load_From_Memory(JMorita_Files());
    fs::current_path(before);
    EXPECT_EQ(loaded.images.at(0).g3.patient_ID, "");
    EXPECT_EQ(loaded.images.at(0).g4.kvp, 70);
}

TEST(Sirona, Opens_With_Its_Companions) {
    const Loaded loaded =
        Load(Sirona_Files("<VolSizeX>3</VolSizeX><VolSizeY>2</VolSizeY><VoxelSizeX></VoxelSizeX>"
                          "<VoxelSizeY>0.25</VoxelSizeY><CenterX>4</CenterX>"));
    EXPECT_EQ(loaded.messages, "");
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, -4, -5, 1000));
    EXPECT_THAT(XYZ(image.g1.voxel_size), ElementsAre(0.5, 0.25, 0.2F));
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(3.5, -0.125, testing::FloatEq(-18.4F)));
    EXPECT_EQ(image.g1.series_num, 1);
    EXPECT_EQ(image.g1.image_num, 58);
    EXPECT_EQ(image.g1.study_ID, "S7");
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g1.study_date, image.g1.series_time), "20190305112106");
    EXPECT_EQ(image.g3.patient_name.given, "JANE");
    EXPECT_THAT((std::array{image.g4.kvp, image.g4.tube_current, image.g4.scan_time}), ElementsAre(85, 7, 14.5));
}

TEST(Sirona, Ignores_An_Acquisition_File_Without_Its_Mark) {
    File_Set set = Sirona_Files();
    set.files[1].content[0] = ' ';
    const Image_Header image = Load(set).images.at(0);
    EXPECT_EQ(image.g1.study_ID, "");
    EXPECT_EQ(image.g1.position.z, 10);
}

TEST(Sirona, Fits_The_Slice_To_Its_Size) {
    EXPECT_THAT(Pixels(Load(Sirona_Files("<VolSizeX>4</VolSizeX><VolSizeY>2</VolSizeY>")).images.at(0)),
                ElementsAre(1, 2, 3, -4, -5, 1000, 0, 0));

    Image_Header unsized = Image_Header_For(nullptr, Bytes(Sirona_Files().files[0].content)).value();
    ASSERT_TRUE(Sirona_Read_Image(nullptr, unsized));
    EXPECT_EQ(unsized.x, 2);
    EXPECT_THAT(unsized.data.samples<int16_t>(), ElementsAre(1, 2, 3, -4));
}

TEST(Dental_Volumes, Say_Why_They_Refuse) {
    constexpr size_t Marker_At = 25 + 4096 - 32;
    const auto morita = [](const File_Builder& volume) { return Load(With(JMorita_Files(), 0, volume.content())); };
    File_Set damaged_slice = Sirona_Files();
    ++damaged_slice.files[0].content[16];
    const File_Set overblown = With(Sirona_Files("<VolSizeX>5000</VolSizeX><VolSizeY>5000</VolSizeY>"), 0,
                                    Sirona_Member(File_Builder(Byte_Order::Little, 400000)));

    Expect_Refused({
        {morita(JMorita_Volume("").text(Marker_At, " CArray3D")), "Invalid image resolution (x:0"},
        {morita(JMorita_Volume("").i32(Marker_At + 28, 65537)), "Invalid image resolution (x:65539"},
        {Load(With(JMorita_Files(), 1, std::vector<uint8_t>(1023))), "comment.dat"},
        {Load(damaged_slice), "Unable to inflate"},
        {Load({{Sirona_Files().files[0]}}), "Invalid image resolution (x:0"},
        {Load({{Sirona_Files().files[2]}}), "Not the name of a Sirona slice file (Head_vol_0)"},
        {Load(Sirona_Files("<VolSizeX>65539</VolSizeX><VolSizeY>2</VolSizeY>")), "(x:65539"},
        {Load(overblown), "Too little data"},
    });
}

}  // namespace
}  // namespace pelm::test
