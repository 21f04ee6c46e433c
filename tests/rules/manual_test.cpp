// What users are given, and rules at work in the loading of a file.

#include "foundation/strings.h"
#include "rules/locate.h"
#include "rules_fixture.h"
#include "support/formats/analyze_files.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;
using Rules_Manual = Rules_Fixture;
using Rules_Loading = Rules_Fixture;

TEST_F(Rules_Manual, ExamplesDoWhatTheySay) {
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

    ima.g3.patient_ID = "PHANTOM 2";
    EXPECT_EQ(Apply(examples), Record_Rejected);
    EXPECT_EQ(log.Text(), "    WARNING: Thick slices: 7.5 mm\n    ERROR: Test image of 05 Mar 1999 is not opened\n");
    EXPECT_EQ(ima.g2.window_center, 40);
    EXPECT_EQ(ima.g2.window_width, 400);
    EXPECT_EQ(ima.image_flags, Image_Flag::Trusted_Pixels | Image_Flag::Mirror_Rows);
    EXPECT_EQ(Pelm_Name_To_DICOM(ima.g3.patient_name), "JOHN^SMITH^A");
    EXPECT_EQ(ima.g1.spacing.y, 5);
    EXPECT_EQ(ima.g1.series_comment, "Computed Tomography, series 7");
}

TEST_F(Rules_Manual, EveryVariableThatItNamesExists) {
    const std::string manual = Read_Whole_File(PELM_ROOT "docs/conversion-rules.md");
    const size_t start = manual.find("\n## Variables");
    const auto pieces = Split(std::string_view(manual).substr(start, manual.find("\n## Examples") - start), '`');
    ASSERT_GT(pieces.size(), 200U);
    for (size_t i = 1; i < pieces.size(); i += 2) EXPECT_TRUE(Rules_Locate(Main_Window, pieces[i], ima)) << pieces[i];
}

TEST_F(Rules_Manual, InstalledFileDoesNothingUntilItsExamplesAreUncommented) {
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

TEST_F(Rules_Loading, RulesChangeOrRefuseAFileAndBrokenOnesDoNeither) {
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

}  // namespace
}  // namespace pelm::test
