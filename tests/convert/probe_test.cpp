#include <gmock/gmock.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "support/formats/analyze_files.h"
#include "support/formats/dicom_files.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;

size_t Count_Of(const std::string& text, std::string_view part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class Probe : public testing::Test {
protected:
    /// Runs the program that is built beside this one, and gives its exit code.
    int Run_On(const File_Set& files, const std::string& options = "") {
        const std::string program = std::filesystem::read_symlink("/proc/self/exe").replace_filename("pelm_probe");
        const std::string command = "cd '" + folder_.Path() + "' && '" + program + "' " + options +
                                    " --pixels pixels '" + files.Write(folder_) + "' >out 2>err";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output(const char* name) const { return Read_Whole_File(folder_.Path(name)); }

    Temp_Dir folder_;
    File_Builder header_ = Analyze_Header(Byte_Order::Big);
    File_Builder pixels_ = Analyze_Pixels(Byte_Order::Big);
};

TEST_F(Probe, Gives_A_Line_Of_JSON_And_The_Pixels_Of_Each_Image) {
    header_.text(283, "\"\\\xE9\xC3\xA9.....");
    ASSERT_EQ(Run_On(Analyze_Files(header_, pixels_)), 0) << Output("err");
    const std::string json = Output("out");
    EXPECT_EQ(std::ranges::count(json, '\n'), 2);
    EXPECT_THAT(json, HasSubstr(R"("modality": "OT", "columns": 3, "rows": 2, "colour": false)"));
    EXPECT_THAT(json, HasSubstr(R"("min": -6, "max": 6, "spacing": [0.5, 0.75, 2])"));
    EXPECT_THAT(json, HasSubstr("\"patient_ID\": \"\\u0022\\u005c\\u00e9\xC3\xA9.....\"}\n"));

    File_Builder expected;
    for (const int value : {4, 5, 6, 1, 2, 3, -4, -5, -6, -1, -2, -3}) expected.i32(File_Builder::End, value);
    EXPECT_EQ(Output("pixels"), expected.bytes().chars());
}

TEST_F(Probe, Gives_Unsigned_32_Bit_Values_As_Stored) {
    File_Builder words(Byte_Order::Little);
    for (const int64_t value : {861, 0, 7, 2000000001}) words.i32(File_Builder::End, value);
    const DICOM_Builder image = DICOM_Header(2, 2).bits(32, 32).raw(0x7FE00010, VR::OW, words.content());
    ASSERT_EQ(Run_On(DICOM_Files(image.File())), 0) << Output("err");
    EXPECT_THAT(Output("out"), HasSubstr(R"("min": 0, "max": 2000000001)"));
    EXPECT_EQ(Output("pixels"), words.bytes().chars());
}

TEST_F(Probe, A_Refusal_Goes_To_Standard_Error) {
    EXPECT_EQ(Run_On(Analyze_Files(header_, pixels_.resize(23))), 1);
    EXPECT_EQ(Output("out"), "");
    EXPECT_THAT(Output("err"), HasSubstr("End of File while reading: (23 /vs/ 24)"));
}

TEST_F(Probe, Applies_The_Rules_It_Is_Given) {
    const auto run_with_rules = [&](const char* rules) {
        folder_.Write("rules.txt", rules);
        return Run_On(Analyze_Files(header_, pixels_), "--rules rules.txt");
    };
    EXPECT_EQ(run_with_rules("if 1\nSERIES_NUM = SERIES_NUM + 42"), 0) << Output("err");
    EXPECT_EQ(Count_Of(Output("out"), "\"series_num\": 42,"), 2);

    EXPECT_EQ(run_with_rules("if MODALITY == \"OT\"\n    ERROR \"no \" FILE_EXT \" here\""), 1);
    EXPECT_EQ(Output("out"), "");
    EXPECT_THAT(Output("err"), HasSubstr("ERROR: no .hdr here"));

    EXPECT_EQ(run_with_rules("if 1 {\nSERIES_NUM = 42\n"), 0);
    EXPECT_THAT(Output("err"), HasSubstr("WARNING: Rules file line 1: Parsing error"));
    EXPECT_EQ(Count_Of(Output("out"), "\"series_num\": 0,"), 2);
}

}  // namespace
}  // namespace pelm::test
