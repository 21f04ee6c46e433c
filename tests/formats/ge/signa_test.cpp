#include <gmock/gmock.h>

#include <functional>

#include "convert/load.h"
#include "foundation/files.h"
#include "support/formats/expect.h"
#include "support/formats/signa_files.h"
#include "support/samples.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using enum Genesis::Family;
using Layout = Genesis::Layout;

constexpr Genesis::Family Families[] = {Signa_4, Genesis_5, Genesis_5B};

Loaded Open(const File_Builder& file) { return Load(Signa_Files(file)); }
Image_Header Image_Of(const Genesis& genesis) { return Open(genesis.File()).images.at(0); }

File_Builder Changed(Genesis genesis, const std::function<void(Genesis&)>& change) {
    change(genesis);
    return genesis.File();
}

/// All 16 bits of each pixel; `Pixels` gives the 12 that the format uses.
std::vector<int> Words(const Image_Header& image) {
    const auto words = image.data.samples<uint16_t>();
    return {words.begin(), words.end()};
}

TEST(Signa_3, Opens) {
    const Loaded loaded = Open(Signa_3_File());
    EXPECT_EQ(loaded.messages, "");
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(XYZ(image.g1.spacing), ElementsAre(50, 50, 7.5));
    EXPECT_EQ(image.g1.position.z, -15);
    EXPECT_EQ(image.scan_type, Scan_Type::Sagittal);
    EXPECT_THAT((std::array{image.g1.study_num, image.g1.series_num, image.g1.image_num}), ElementsAre(1234, 5, 17));
    EXPECT_THAT(Pelm_Date_Time_To_Str(image.g1.image_date, image.g1.image_time), HasSubstr("07 Mar 1992  10:20:30"));
    EXPECT_EQ(image.g3->patient_name.given, "JANE");
    EXPECT_EQ(image.g3->patient_ID, "ID-4");
    EXPECT_EQ(image.g3->age_years, 45);
    EXPECT_EQ(image.g3->patient_sex, 'F');
    EXPECT_EQ(image.g3->patient_position, Patient_Position::Prone);
    EXPECT_EQ(image.g3->patient_entry, Patient_Entry::Feet_First);
    const Image_MR_Info& mr = *image.g4.mr;
    EXPECT_EQ(mr.receiving_coil, "body QUAD            ");
    EXPECT_THAT((std::array{mr.field_strength, mr.repetition_time, mr.echo_time}), ElementsAre(1.5, 500, 15));
}

/// The fixture with its three corners (right, anterior, superior) at the image block's 418, 430 and 442.
File_Builder With_Corners(const Vect& top_left, const Vect& top_right, const Vect& bottom_left) {
    File_Builder file = Signa_3_File();
    const Vect corners[] = {top_left, top_right, bottom_left};
    for (size_t corner = 0; corner < 3; ++corner) {
        for (int axis = 0; axis < 3; ++axis) file.f32_ibm(5120 + 418 + 12 * corner + 4 * axis, corners[corner][axis]);
    }
    return file;
}

Vect Patient_Axes(const Vect& v) { return {-v.x, -v.y, v.z}; }  // from right, anterior, superior

// Corners that frame the image of 100 mm place it, whatever its plane; others leave the centre and the plane to.
TEST(Signa_3, Is_Placed_By_Its_Corners_Where_They_Frame_The_Image) {
    const Vect top_left = {50, -20, 50};
    const struct {
        Vect h, v;
    } frames[] = {
        {{-1, 0, 0}, {0, 0, -1}},       // coronal, as scanned
        {{0, -1, 0}, {0, 0, -1}},       // sagittal
        {{-1, 0, 0}, {0, -1, 0}},       // axial
        {{0.6F, 0.8F, 0}, {0, 0, 1}},   // oblique, rows running to the left
        {{0, 0.6F, -0.8F}, {1, 0, 0}},  // oblique, columns running to the right
    };
    for (const auto& [h, v] : frames) {
        SCOPED_TRACE(testing::Message() << h.x << " " << h.y << " " << h.z);
        const Loaded loaded = Open(With_Corners(top_left, top_left + 100 * h, top_left + 100 * v));
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        const Image_Group_Study& g1 = loaded.images.front().g1;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(g1.position[axis], Patient_Axes(top_left)[axis], 1e-3);
            EXPECT_NEAR(g1.direction_h[axis], Patient_Axes(h)[axis], 1e-5);
            EXPECT_NEAR(g1.direction_v[axis], Patient_Axes(v)[axis], 1e-5);
        }
        EXPECT_TRUE(Has(loaded.images.front().image_flags, Image_Flag::Directions_Given));
    }

    const Vect h = {-1, 0, 0}, v = {0, 0, -1};
    const File_Builder unframed[] = {
        Signa_3_File(),
        With_Corners(top_left, top_left + 90 * h, top_left + 100 * v),            // a side too short
        With_Corners(top_left, top_left + 100 * h, top_left + 100 * v + 20 * h),  // not at a right angle
        With_Corners(top_left, top_left, top_left),
    };
    for (const File_Builder& file : unframed) {
        const Image_Header image = Open(file).images.at(0);
        EXPECT_THAT(XYZ(image.g1.position), ElementsAre(0, 0, -15));
        EXPECT_FALSE(Has(image.image_flags, Image_Flag::Directions_Given));
        EXPECT_EQ(image.scan_type, Scan_Type::Sagittal);
    }
}

// The scanners' own files: the corners that their headers hold (right, anterior, superior) frame each image.
TEST(Signa_3, Real_Files_Of_Signa_3_And_Genesis_Keep_The_Place_Their_Corners_Give) {
    const struct {
        const char* file;
        Vect top_left, top_right, bottom_left;
    } samples[] = {
        {"scanners/signa3.001",
         {120, -100.59375F, 119.53125F},
         {-120, -100.59375F, 119.53125F},
         {120, -100.59375F, -120.46875F}},
        {"scanners/genesis.001", {-30, 150, 150}, {-30, -150, 150}, {-30, 150, -150}},
    };
    for (const auto& [file, top_left, top_right, bottom_left] : samples) {
        const std::string path = Samples_Folder() + file;
        if (!File_Exists(path)) GTEST_SKIP() << "no samples in " << Samples_Folder();
        SCOPED_TRACE(file);
        const Header_List images = Image_Load_File(nullptr, path).images;
        ASSERT_EQ(images.size(), 1U);
        const Image_Group_Study& g1 = images.front().g1;
        const Vect h = (top_right - top_left).Normalize(), v = (bottom_left - top_left).Normalize();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(g1.position[axis], Patient_Axes(top_left)[axis], 1e-3);
            EXPECT_NEAR(g1.direction_h[axis], Patient_Axes(h)[axis], 1e-5);
            EXPECT_NEAR(g1.direction_v[axis], Patient_Axes(v)[axis], 1e-5);
        }
    }
}

TEST(Signa_3, Takes_Only_The_Low_Byte_Of_The_Storage_Code) {
    EXPECT_EQ(Open(Signa_3_File().i16(5120 + 282, 0x100)).images.size(), 1U);
    EXPECT_TRUE(Open(Signa_3_File().i16(5120 + 282, 1)).images.empty());
}

TEST(Signa_3, Dump_Leaves_Out_Unknown_Codes) {
    const std::string dump = Dump(Signa_Files(Signa_3_File().i16(4096 + 294, 5)));
    EXPECT_THAT(dump, HasSubstr("Plane type:            sagittal\nField strength:        15000\n"));
    EXPECT_THAT(dump, HasSubstr("TR:                    500.000000\n"));
}

TEST(Genesis, Every_Family_Gives_Patient_And_Geometry) {
    for (const auto family : Families) {
        SCOPED_TRACE(static_cast<int>(family));
        const Loaded loaded = Open(Genesis(family).File());
        EXPECT_EQ(loaded.messages, "");
        const Image_Header& image = loaded.images.at(0);
        const auto& g1 = image.g1;
        EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
        EXPECT_THAT(XYZ(g1.position), ElementsAre(-10, -20, 30));
        EXPECT_THAT(XYZ(g1.direction_h), ElementsAre(1, 0, 0));
        EXPECT_THAT(XYZ(g1.direction_v), ElementsAre(0, 1, 0));
        EXPECT_THAT(XYZ(g1.spacing), ElementsAre(0.5, 0.75, 6));
        EXPECT_THAT((std::array{g1.study_num, g1.series_num, g1.image_num}), ElementsAre(1234, 5, 17));
        EXPECT_EQ(g1.image_date.year, 1995);

        const auto& g3 = *image.g3;
        EXPECT_THAT((std::array{g3.hospital_name, g3.patient_ID, g3.patient_name.family, g3.physician_name.family,
                                g3.radiologist_name.family, g1.study_comment, g1.series_comment,
                                image.g4.anatomical_reference, g3.comments[0]}),
                    ElementsAre("General", "ID-456789012", "DOE", "WHO", "RAY", "Head", "Localiser", "OM", "Routine"));
        EXPECT_EQ(g3.age_days, 21);
        EXPECT_EQ(g3.patient_sex, 'F');
        EXPECT_FLOAT_EQ(g3.patient_weight, family == Signa_4 ? 0 : 74.843F);
        EXPECT_EQ(g3.patient_position, Patient_Position::Decubitus_Right);
        EXPECT_EQ(g3.patient_entry, Patient_Entry::Feet_First);
    }
}

TEST(Genesis, Every_Family_Gives_The_Values_Of_Its_Modality) {
    for (const auto family : Families) {
        SCOPED_TRACE(static_cast<int>(family));
        const Image_Header MR = Image_Of(Genesis(family));
        const Image_MR_Info& mr = *MR.g4.mr;
        EXPECT_EQ(MR.modality, Modality::MR);
        EXPECT_THAT(
            (std::array{mr.field_strength, mr.repetition_time, mr.inversion_time, mr.echo_time, MR.g4.scan_time}),
            ElementsAre(1.5, 500, 80, 15.5, 2.5));
        EXPECT_EQ(mr.echo_number, 2);

        const Image_Header CT = Image_Of(Genesis(family, "CT"));
        const auto& g4 = CT.g4;
        EXPECT_EQ(CT.modality, Modality::CT);
        EXPECT_THAT(
            (std::array{g4.table_height, g4.kvp, g4.tube_current, g4.gantry_tilt, g4.scan_time, CT.g1.spacing.z}),
            ElementsAre(150, 120, 200, -7.5, 2.5, 1));
        EXPECT_EQ(g4.contrast_IV, "Iodine");
        EXPECT_EQ(g4.contrast_oral, "");
    }
}

TEST(Genesis, Unknown_Sex_Stays_Unset) {
    EXPECT_EQ(Open(Changed(Genesis(), [](auto& g) { g.exam.i16(126, 0); })).images.at(0).g3->patient_sex, 0);
    EXPECT_EQ(Open(Changed(Genesis(Signa_4), [](auto& g) { g.exam.i16(121, 0); })).images.at(0).g3->patient_sex, 0);
}

TEST(Genesis, Scan_Type_Adds_Up_Only_In_5x) {
    Genesis plain(Genesis_5, "CT"), padded(Genesis_5B, "CT"), old(Signa_4, "CT");
    for (Genesis* genesis : {&plain, &padded}) genesis->serie.i16(68, 4).i16(74, 1);  // reformatted, scout
    plain.image.i16(122, 2);
    padded.image.i16(124, 2);
    old.image.i16(111, 1).i16(119, 1);
    EXPECT_EQ(Image_Of(plain).scan_type, Scan_Type::Derived | Scan_Type::Scout | Scan_Type::Axial | Scan_Type::Coronal);
    EXPECT_EQ(Image_Of(padded).scan_type, Scan_Type::Axial);
    EXPECT_EQ(Image_Of(old).scan_type, Scan_Type::Scout | Scan_Type::Sagittal);
}

TEST(Genesis, Finds_The_Blocks_In_Every_Layout) {
    const std::function<void(Genesis&)> changes[] = {
        [](auto& g) { g.prefix = 3072 + 251; },
        [](auto& g) { g.image_padding = 19; },
        [](auto& g) { g.layout = Layout::Back_To_Back; },
        [](auto& g) { g.layout = Layout::Database, g.header.i32(108, 5000), g.serie.text(0, "none"); },
        [](auto& g) { g.layout = Layout::Database, g.exam.resize(438), g.serie.resize(117), g.image.resize(746); },
    };
    for (const auto& change : changes) {
        const Loaded loaded = Open(Changed(Genesis().Stored_As(2), change));
        ASSERT_EQ(loaded.messages, "");
        EXPECT_THAT(Pixels(loaded.images.at(0)), ElementsAre(9, 0x102, 2, 9, 3, 4, 5, 9));
        EXPECT_EQ(loaded.images[0].g4.mr->echo_time, 15.5);
    }
}

TEST(Genesis, A_Block_May_Follow_The_Pixels) {
    const Genesis genesis;
    File_Builder file = genesis.File();
    file.i32(148, std::ssize(file.content())).raw(file.size(), genesis.image.content());
    EXPECT_THAT(Pixels(Open(file).images.at(0)), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
}

TEST(Genesis, Decodes_Every_Pixel_Layout) {
    EXPECT_THAT(Pixels(Image_Of(Genesis().Stored_As(1))), ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    EXPECT_THAT(Words(Image_Of(Genesis().Stored_As(3))), ElementsAre(63, 64, 0, 8191, 8192, 0, 0x1234, 0x1233));
    EXPECT_THAT(Pixels(Image_Of(Genesis().Stored_As(4))), ElementsAre(9, 256, 258, 9, 261, 260, 260, 9));

    Genesis odd = Genesis().Stored_As(2);
    odd.unpack.i16(0, -3);
    odd.header.i32(16, 8);
    EXPECT_THAT(Pixels(Image_Of(odd)), ElementsAre(0x102, 2, 9, 9, 3, 4, 5, 9));
}

TEST(Genesis, Code_Length_May_Be_Off_By_One_And_Missing_Pixels_Are_Background) {
    const auto stating = [](int length) {
        return Open(Changed(Genesis().Stored_As(4), [&](auto& g) { g.pixels.i32(0, length); }));
    };
    EXPECT_THAT(Pixels(stating(8).images.at(0)), ElementsAre(9, 256, 258, 9, 261, 260, 260, 9));
    EXPECT_THAT(Pixels(stating(6).images.at(0)), ElementsAre(9, 256, 258, 9, 261, 260, 9, 9));
    EXPECT_THAT(Pixels(stating(9).images.at(0)), ElementsAre(9, 0, 0, 9, 0, 9, 256, 9));  // no length, but codes

    for (const size_t size : {7, 10}) {  // inside a code of two bytes, and of three
        const Loaded cut = Open(Changed(Genesis().Stored_As(3), [&](auto& g) { g.pixels.resize(size); }));
        EXPECT_THAT(cut.messages, HasSubstr("Decoding \"Compress\" pixel data!"));
        EXPECT_THAT(Words(cut.images.at(0)), ElementsAre(63, 64, 0, 8191, 8192, size == 7 ? 9 : 0, 9, 9));
    }
}

TEST(Genesis, Says_Why_It_Refuses) {
    const Genesis packed = Genesis().Stored_As(2);
    const std::pair<File_Builder, const char*> cases[] = {
        {Genesis().File().i32(60, 95), "Bad control block"},
        {Genesis().File().i32(68, -1), "Bad control block"},
        {Genesis().File().i32(76, 4107), "Bad control block"},
        {Genesis().File().i32(108, 3281), "Bad control block"},
        {Genesis().File().i32(4, 0), "Bad pixel offset"},
        {Genesis().File().i32(4, 124), "Bad pixel offset"},  // in the block pointers
        {Changed(Genesis(), [](auto& g) { g.image_padding = 8; }).i32(4, 156 + 114 + 1024 + 1020), "Bad pixel offset"},
        {Genesis().File().i32(4, 400), "Bad pixel offset"},
        {Genesis().File().i32(20, 5), "Unsupported compression code (5)"},
        {Genesis().File().i32(152, -1), "Bad header block"},
        {Genesis().File().i32(152, 745), "Bad header block"},
        {Genesis(Genesis_5, "CT").File().i32(152, 795), "Bad header block"},
        {Genesis(Genesis_5B, "CT").File().i32(152, 239), "Bad header block"},
        {Changed(Genesis(), [](auto& g) { g.image_padding = 20; }), "Bad header block"},
        {Changed(Genesis(), [](auto& g) { g.layout = Layout::Database, g.exam.resize(437); }), "Bad header block"},
        {Changed(Genesis(), [](auto& g) { g.suite.text(0, "su"); }), "Bad suite ID"},
        {Changed(Genesis(Signa_4), [](auto& g) { g.image.text(0, "X"); }), "Unable to locate Image header"},
        {packed.File().i32(16, 32), "Bad pixel depth"},
        {packed.File().i32(68, 0), "no entry for row 0"},
        {packed.File().i32(68, 7), "no entry for row 1"},
        {Changed(packed, [](auto& g) { g.unpack.i16(4, 2); }), "does not fit row 1"},
        {Changed(packed, [](auto& g) { g.unpack.i16(2, -1); }), "does not fit row 0"},
        {Changed(packed, [](auto& g) { g.pixels.resize(9); }), "End of File"},
        {Genesis().Stored_As(3).File().i32(8, 30000).i32(12, 30000), "Too little data"},
        {Signa_3_File().resize(14000), "End of File while reading: (688 /vs/ 1024)"},
    };
    for (const auto& [file, reason] : cases) Expect_Refused(Open(file), reason);
}

TEST(Genesis, Dumps_Codes_By_Name) {
    const auto dump = [](const File_Builder& file) { return Dump(Signa_Files(file)); };
    const std::string plain = dump(Changed(Genesis(), [](auto& g) { g.image.i16(304, 19).i16(360, 4).i16(248, 125); }));
    EXPECT_THAT(plain, HasSubstr("Patient age:             3 Weeks\n"));
    EXPECT_THAT(plain, HasSubstr("Pulse Sequence:                FSE\n"));
    EXPECT_THAT(plain, HasSubstr("Coil Type:                     (invalid!) 4\n"));
    EXPECT_THAT(plain, HasSubstr("Actual Transmit Gain:          12.50 (db)\n"));

    const std::string padded = dump(Genesis(Genesis_5B).File());
    EXPECT_THAT(padded, HasSubstr("Exam Format:             Signa\nCreator Suite and Host:  HOST\n"));
    EXPECT_THAT(padded, HasSubstr("(cur): 07\n------ GE Signa_5 Serie"));
    EXPECT_THAT(padded, HasSubstr("Continuous Slices Flag:        No\n------"));
    EXPECT_THAT(padded, Not(HasSubstr("invalid")));

    const std::string old = dump(Changed(Genesis(Signa_4, "CT"), [](auto& g) {
        g.image.i16(119, 2).i32(273, 4096).i16(309, 3).i16(103, 7);
        g.serie.i32(72, 3);
    }));
    EXPECT_THAT(old, HasSubstr("Scout Type:                    Horizontal\n"));
    EXPECT_THAT(old, HasSubstr("Scan Type:                     Helical mode\n"));
    EXPECT_THAT(old, HasSubstr("Recon Algo:                    Unknow\n"));
    EXPECT_THAT(old, HasSubstr("Image Contrast Mode:           (invalid!) 7\n"));
    EXPECT_THAT(old, HasSubstr("0.50000    (0x3f000000)\n"));
    EXPECT_THAT(old, HasSubstr("WARNING: Bad patient position (3)\n"));
}

TEST(Genesis, Dumps_Codes_As_Unsigned_Words) {
    const auto dump = [](const File_Builder& file) { return Dump(Signa_Files(file)); };
    const std::string all_ones = dump(Changed(Genesis(), [](auto& g) {
        g.image.i16(360, -1);
        g.exam.i16(124, -1);
    }));
    EXPECT_THAT(all_ones, HasSubstr("Coil Type:                     (invalid!) 65535\n"));
    EXPECT_THAT(all_ones, HasSubstr("Patient age:             3 (invalid!) 65535\n"));
    EXPECT_THAT(all_ones, Not(HasSubstr("-1")));

    // Of a 32-bit code only the low half counts.
    const std::string wide = dump(Changed(Genesis(Signa_4, "CT"), [](auto& g) { g.serie.i32(72, 0x10002); }));
    EXPECT_THAT(wide, HasSubstr("Patient Position:              Prone\n"));
}

}  // namespace
}  // namespace pelm::test
