#include <gmock/gmock.h>

#include "image/pixels.h"
#include "support/formats/expect.h"
#include "support/formats/toshiba_files.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

File_Set NM_Set(const File_Builder& file) { return {{{"scan", file}}}; }

TEST(Toshiba_NM, Merges_Its_Headers_From_A_File_Or_From_Memory) {
    DICOM_Builder second = Toshiba_NM_Header(1);
    second.erase(0x00100020).text(0x00200011, VR::IS, "4").us(0x00280011, 2);
    const File_Set set = NM_Set(Toshiba_NM_File({Toshiba_NM_Header(2), second}));

    for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
        EXPECT_EQ(loaded.format, Format_Code::Toshiba_NM);
        EXPECT_EQ(loaded.messages, "");
        ASSERT_EQ(loaded.images.size(), 3U);
        EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(7, 8, 9, 10, 11, 12));
        const Image_Header& last = loaded.images[2];
        EXPECT_THAT(Pixels(last), ElementsAre(101, 102, 103, 104));
        EXPECT_EQ(last.g1.series_num, 4);
        EXPECT_EQ(last.g1.spacing.x, 0.5);
        EXPECT_EQ(last.g3->patient_ID, "ID-42");  // from the first header
    }
}

TEST(Toshiba_NM, Drops_An_Empty_Block) {
    const File_Builder good = Toshiba_NM_File({Toshiba_NM_Header(1), Toshiba_NM_Header(1)});
    File_Builder file(Byte_Order::Big);
    file.raw(0, std::span(good.content()).first(1024)).raw(1024 + 64, std::span(good.content()).subspan(1024, 1024));
    file.i16(26, 3).i16(6, 3).i16(1024 + 64 + 6, 4).words(3072, {1, 2, 3, 4, 5, 6}).words(4096, {7, 8, 9, 10, 11, 12});
    const Loaded loaded = Load(NM_Set(file));
    ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
    EXPECT_EQ(Pixels(loaded.images[1])[0], 7);
}

TEST(Toshiba_NM, High_Bit_32_Means_Floats) {
    File_Builder file = Toshiba_NM_File({Toshiba_NM_Header(1).bits(32, 32).us(0x00280102, 32)});
    for (size_t i = 0; i < 6; ++i) file.f32(1024 + 4 * i, 1.5 * static_cast<double>(i));
    const Image_Header image = Load(NM_Set(file)).images.at(0);
    EXPECT_NEAR(Image_Pixel_Rescale(Pixels(image)[3], image.g2.pix_type, image.g2.intercept, image.g2.slope), 4.5,
                0.01);
}

TEST(Toshiba_NM, Says_Why_It_Refuses) {
    const auto good = [] { return Toshiba_NM_File({Toshiba_NM_Header(1)}); };
    const std::pair<File_Builder, const char*> cases[] = {
        {good().i16(4, 0), "Problem reading Hitachi NM header"},
        {good().i16(6, 0), "Problem reading Hitachi NM header"},  // the header as its own pixels
        {Toshiba_NM_File({Toshiba_NM_Header(1), Toshiba_NM_Header(1)}).i16(6, 1), "Problem reading"},  // the next one
        {good().i16(26, 2), "End of File"},
    };
    for (const auto& [file, reason] : cases) Expect_Refused(Load({{{"scan", file}}, Format_Code::Toshiba_NM}), reason);
}

TEST(Toshiba_PD, Makes_A_Record_Of_Each_Series) {
    const Loaded loaded = Load(Toshiba_PD_Files());
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 3U);
    const Image_Header& axial = loaded.images[0];
    const Image_Header& coronal = loaded.images[2];
    EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(7, 8, 9, 10, 11, 12));
    EXPECT_THAT(Pixels(coronal), ElementsAre(21, 22, 23, 24, 25, 26));

    // Each image block places its own image; the last decides the rest.
    EXPECT_EQ(axial.g1.position.z, -30);
    EXPECT_EQ(loaded.images[1].g1.position.z, -40);
    EXPECT_EQ(axial.g1.image_time.second, 4);
    EXPECT_EQ(coronal.g1.position.y, -50);
    EXPECT_EQ(coronal.g1.direction_v.z, -1);
    EXPECT_THAT((std::array{coronal.g1.spacing.x, coronal.g1.spacing.y, coronal.g1.spacing.z}),
                ElementsAre(0.5, 0.75, 4));
    EXPECT_EQ(coronal.g1.series_num, 6);
    EXPECT_EQ(coronal.g1.study_date.day, 6);
    EXPECT_THAT((std::array{coronal.g3->patient_name.given, coronal.g1.study_comment, coronal.g4.model}),
                ElementsAre("JANE", "Head", "MRT-50A"));
    EXPECT_EQ(coronal.g3->patient_entry, Patient_Entry::Head_First);
    EXPECT_EQ(coronal.g3->patient_position, Patient_Position::Prone);
    EXPECT_THAT(Dump(Toshiba_PD_Files()), HasSubstr("    Series[1]: Not present\n"));
}

TEST(Toshiba_PD, Pilot_Is_One_Image_Behind_A_Series_Of_Two) {
    File_Set set = Toshiba_PD_Files();
    set.files[2] = {"STUDY.G01;3", Toshiba_PD_Pilot()};  // in place of the second series' pixels
    set.files.emplace_back("STUDY.S00", "no orientation");
    const Loaded loaded = Load(set);
    EXPECT_THAT(loaded.messages, HasSubstr("Unable to locate pixel file"));
    EXPECT_THAT(loaded.messages, HasSubstr("Undefine patinet orientation"));
    ASSERT_EQ(loaded.images.size(), 3U);

    const Image_Header& pilot = loaded.images[2];
    EXPECT_EQ(Pixels(pilot)[0], 77);
    EXPECT_EQ(pilot.modality, Modality::SC);
    EXPECT_THAT((std::array<int, 3>{pilot.g1.series_num, pilot.g1.study_date.day, pilot.g1.series_time.hour}),
                ElementsAre(2, 4, 9));
}

TEST(Toshiba_PD, Says_Why_It_Refuses) {
    const std::pair<File_Builder, const char*> cases[] = {
        {Toshiba_PD_Directory().words(208, {0, 0, 0}), "no series"},
        {Toshiba_PD_Directory().i16(206, 103), "Invalid number of series (103)"},
        {Toshiba_PD_Directory().i16(512 + 314, 99), "Invalid number of images (99)"},
        {Toshiba_PD_Directory().i16(512 + 316, 6), "End of File"},
    };
    for (const auto& [directory, reason] : cases) Expect_Refused(Load(Toshiba_PD_Files(directory)), reason);
}

}  // namespace
}  // namespace pelm::test
