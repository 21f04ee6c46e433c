// What users are given, and rules at work in the loading of a file.

#include "foundation/strings.h"
#include "rules/locate.h"
#include "rules_fixture.h"
#include "support/formats/analyze_files.h"
#include "support/formats/dicom_files.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;
using Rules_Manual = Rules_Fixture;
using Rules_Loading = Rules_Fixture;

TEST_F(Rules_Manual, Examples_Do_What_They_Say) {
    const std::string manual = Read_Whole_File(PELM_ROOT "docs/conversion-rules.md");
    std::string examples;
    bool inside = false;
    for (const std::string_view line : Split(manual, '\n')) {
        if (line.starts_with("```")) {
            inside = !inside;
        } else if (inside) {
            examples.append(line) += '\n';
        }
    }

    ima.g3.write().patient_ID = "PHANTOM 2";
    EXPECT_EQ(Apply(examples), Record_Rejected);
    EXPECT_EQ(log.Text(), "    WARNING: Thick slices: 7.5 mm\n    ERROR: Test image of 05 Mar 1999 is not opened\n");
    EXPECT_EQ(ima.g2.window_center, 40);
    EXPECT_EQ(ima.g2.window_width, 400);
    EXPECT_EQ(ima.image_flags, Image_Flag::Trusted_Pixels | Image_Flag::Mirror_Rows);
    EXPECT_EQ(Pelm_Name_To_DICOM(ima.g3->patient_name), "JOHN^SMITH^A");
    EXPECT_EQ(ima.g1.spacing.y, 5);
    EXPECT_EQ(ima.g1.series_comment, "Computed Tomography, series 7");
}

TEST_F(Rules_Manual, Every_Variable_That_It_Names_Exists) {
    const std::string manual = Read_Whole_File(PELM_ROOT "docs/conversion-rules.md");
    const size_t start = manual.find("\n## Variables");
    const auto pieces = Split(std::string_view(manual).substr(start, manual.find("\n## Examples") - start), '`');
    ASSERT_GT(pieces.size(), 200U);
    for (size_t i = 1; i < pieces.size(); i += 2) EXPECT_TRUE(Rules_Locate(Main_Window, pieces[i], ima)) << pieces[i];
}

TEST_F(Rules_Manual, Installed_File_Does_Nothing_Until_Its_Examples_Are_Uncommented) {
    const std::string installed = Read_Whole_File(PELM_ROOT "share/Conversion_rules.txt");
    EXPECT_EQ(Rules_Read_Text(Main_Window, installed), 1);
    EXPECT_TRUE(Rules.empty());

    std::string examples;
    for (const std::string_view line : Split(std::string_view(installed).substr(installed.find("##")), '\n')) {
        examples.append(line.substr(line.empty() ? 0 : 1)) += '\n';
    }
    EXPECT_EQ(Apply(examples), 4);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(Rules_Loading, Rules_Change_Or_Refuse_A_File_And_Broken_Ones_Do_Neither) {
    const auto load = [](const char* rules) {
        Rules_Read_Text(Main_Window, rules);
        return Load(Analyze_Files(Analyze_Header(Byte_Order::Big), Analyze_Pixels(Byte_Order::Big)));
    };

    const Loaded changed = load("if FORMAT == \"ANALYZE\"\nRESCALE_SLOPE = RESCALE_SLOPE * 3");
    ASSERT_EQ(changed.images.size(), 2U);
    EXPECT_EQ(changed.images[1].g2.slope, 3);

    const Loaded refused = load("if 1\nERROR \"not \" IMAGE_ROWS \" wide\"");
    EXPECT_TRUE(refused.images.empty());
    EXPECT_THAT(refused.messages, HasSubstr("ERROR: not 3 wide"));

    EXPECT_THAT(load("if 1\nIMAGE_ROWS = 0").messages, HasSubstr("Invalid image resolution"));
    EXPECT_EQ(load("if 1 {\nERROR \"unclosed\"").images.size(), 2U);
}

TEST_F(Rules_Loading, Tags_Read_And_Change_Alike_In_Every_Encoding) {
    Rules_Read_Text(Main_Window, R"(if ((0008,0070) == "ACME") && ((0008,0020) == STUDY_DATE) {
        SERIES_NUM = (0028,0011) * 100
        (0028,0106) = (0028,0010)
        SWAP (0028,0106) (0008,0070)
        DELETE (0008,0020)
        if (0008,0020)
            ERROR "not deleted"
        (0010,4000) = (0028,0011) "x" (0028,0010)
        PATIENT_ID = (0010,4000) " " (0008,0070)
    })");
    const DICOM_Builder image = DICOM_Grey().text(0x00080070, VR::LO, "ACME 7").text(0x00080020, VR::DA, "19990305");
    for (const auto syntax : {Syntax::Implicit_Little, Syntax::Explicit_Big, Syntax::Deflated}) {
        const Loaded loaded = Load(DICOM_Files(image.File(syntax)));
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        EXPECT_EQ(loaded.images[0].g1.series_num, 300) << syntax;
        EXPECT_EQ(loaded.images[0].g3->patient_ID, "3x2 2") << syntax;
        EXPECT_EQ(Pixels(loaded.images[0]), DICOM_Grey_Pixels) << syntax;
    }
}

// Rules run between the two reads, so no pixel reader may count on what its header reader found.
TEST_F(Rules_Loading, Every_Pixel_Reader_Survives_A_Changed_Size_Or_Format) {
    for (const Seed* seed : Seed::All()) {
        if (seed->kind == Seed::Kind::No_Image) continue;
        const File_Set files = seed->make();
        for (const char* action :
             {"IMAGE_ROWS = IMAGE_ROWS + 3", "IMAGE_COLUMN = IMAGE_COLUMN - 1", "FORMAT = \"DICOM\""}) {
            Rules_Read_Text(Main_Window, std::string("if 1\n") + action);
            EXPECT_TRUE(Load(files).Is_Explained()) << seed->name << ": " << action;
        }
    }
}

}  // namespace
}  // namespace pelm::test
