#include <gmock/gmock.h>

#include <filesystem>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/text_header.h"
#include "image/reader.h"
#include "support/file_builder.h"
#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;

TEST(Header_Dump, Suits_Each_Value_To_Its_Format_And_Skips_What_Is_Not_There) {
    using namespace field;
    static constexpr const char* Names[] = {"Off", "On"};
    static constexpr Dump_Field Fields[] = {
        {0, I16, "size", "%d x %.1f, 100%%"},
        {0, I16, "code", nullptr, Names},
        {2, I16, "other", nullptr, Names},
        {2, I16, "tenths", nullptr, {}, 0.1},
        {4, Text(2), "text"},
        {5, I32, "outside"},
    };
    const Message_Log log;
    const Scoped level(Header_Dump_Level, Level::Report);
    const Overrun_Watch watch;
    Header_Dump(nullptr, "Acme", File_Builder().words(0, {1, -25}).text(4, "%s!").bytes(), Fields);
    EXPECT_EQ(log.Text(),
              "------ ------ Acme Header ------ ------\nsize 1 x -25.0, 100%\ncode On\nother ?\ntenths -2.5\ntext %s\n"
              "------ ------ ------ ------ ------\n");
    EXPECT_FALSE(watch.Tripped());
}

TEST(Line_Reader, Stops_Behind_The_Header_And_Refuses_Long_Lines) {
    const Message_Log log;
    const std::string long_line(200, 'x');
    Input input(nullptr, File_Builder().text(0, "a\r\n\n" + long_line + "\nb\x01\fpixels").bytes());
    std::vector<std::string> lines;
    for (Line_Reader reader(input, {.longest = 200}); const auto line = reader.Next();) lines.push_back(*line);
    EXPECT_THAT(lines, ElementsAre("a", "", long_line, "b\x01"));
    EXPECT_EQ(input.Left(), 6);
    EXPECT_EQ(log.Text(), "ERROR: bad. charact. 0x1 in header\n");

    Line_Reader strict(input, {.longest = 5});
    EXPECT_FALSE(strict.Next());
    EXPECT_TRUE(strict.Failed());
    EXPECT_EQ(log.Count("[max= 6 char] -> \"pixels\""), 1);
}

TEST(Companion, Named_File_Must_Lie_Below_The_Header) {
    const Message_Log log;
    const Temp_Dir folder;
    const std::string secret = folder.Write("secret", "x");
    Image_Header ima;
    ima.path = folder.Path("set/");
    const std::string data = folder.Write("set/raw/data", "x");

    EXPECT_FALSE(Image_Set_Named_Data_File(nullptr, ima, "../secret") ||
                 Image_Set_Named_Data_File(nullptr, ima, secret));
    EXPECT_EQ(log.Count("No data file"), 2);
    EXPECT_TRUE(Image_Set_Named_Data_File(nullptr, ima, "RAW\\DATA"));
    EXPECT_EQ(ima.file_data, data);
}

TEST(Companion, Name_From_Another_Machine_Is_Looked_Up_Beside_The_Header) {
    const Temp_Dir folder;
    const std::string beside = folder.Write("set/ct.i33", "x");
    const std::string outside = folder.Write("outside.i33", "x");
    folder.Write("scans/ct.i33", "x");
    Image_Header ima;
    ima.path = folder.Path("set/");

    for (const std::string& name :
         std::vector<std::string>{"/data/scans/ct.i33", "C:\\scans\\CT.I33", "..\\scans\\ct.i33", "../scans/ct.i33",
                                  "C:ct.i33", folder.Path("scans/ct.i33")}) {
        SCOPED_TRACE(name);
        const Message_Log log;
        ima.file_data.clear();
        EXPECT_TRUE(Image_Set_Named_Data_File(nullptr, ima, name));
        EXPECT_EQ(ima.file_data, beside);
        EXPECT_EQ(log.Count("WARNING: The header names its data file " + name + " outside its folder; reading " +
                            beside + " beside it"),
                  1);
    }

    // Nothing outside is opened, even where the name leads straight to it.
    for (const std::string& name :
         std::vector<std::string>{outside, "../outside.i33", "..\\outside.i33", "/data/", "C:", "..", "/"}) {
        SCOPED_TRACE(name);
        const Message_Log log;
        EXPECT_FALSE(Image_Set_Named_Data_File(nullptr, ima, name));
        EXPECT_EQ(log.Count("No data file (" + name + ")"), 1);
        EXPECT_EQ(log.Count("WARNING"), 0);
    }
}

TEST(Companion, Name_That_Leads_Into_The_Header_Folder_Is_Used_As_It_Stands) {
    const Temp_Dir folder;
    folder.Write("study/ct.i33", "x");
    const std::string deeper = folder.Write("study/sub/ct.i33", "x");
    Image_Header ima;
    ima.path = folder.Path("study/");
    for (const std::string& name : {folder.Path("study/sub/ct.i33"), std::string("sub/../sub/ct.i33"),
                                    std::string("../study/sub/ct.i33"), std::string("..\\study\\SUB\\CT.I33")}) {
        SCOPED_TRACE(name);
        const Message_Log log;
        EXPECT_TRUE(Image_Set_Named_Data_File(nullptr, ima, name));
        EXPECT_EQ(ima.file_data, deeper);
        EXPECT_EQ(log.Text(), "");
    }
    // Held to the folder by its text, so that it says nothing when the file is not there.
    const Message_Log log;
    EXPECT_FALSE(Image_Set_Named_Data_File(nullptr, ima, folder.Path("study/other/ct.i33")));
    EXPECT_EQ(log.Count("No data file"), 1);
}

TEST(Companion, Links_In_The_Users_Folders_Are_Followed_As_The_System_Follows_Them) {
    // A dataset that versions its files keeps each as a link into a store elsewhere.
    const Temp_Dir folder;
    const std::string stored = folder.Write("store/0a/1b2c", "x");
    folder.Write("store/0a/3d4e", "x");
    std::filesystem::create_directories(folder.Path("set"));
    std::filesystem::create_symlink(stored, folder.Path("set/ct.i33"));
    std::filesystem::create_symlink(folder.Path("store/0a"), folder.Path("set/data"));
    Image_Header ima;
    ima.path = folder.Path("set/");
    for (const auto& [name, path] :
         {std::pair{"ct.i33", "set/ct.i33"}, {"/elsewhere/ct.i33", "set/ct.i33"}, {"data\\3d4e", "set/data/3d4e"}}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Image_Set_Named_Data_File(nullptr, ima, name));
        EXPECT_EQ(ima.file_data, folder.Path(path));
    }
}

TEST(Companion, Memory_Input_Is_Explained_Once) {
    const Message_Log log;
    Image_Header ima;
    ima.input_kind = Input_Kind::Memory;
    EXPECT_FALSE(Require_File_Input(nullptr, ima) || Require_File_Input(nullptr, ima));
    EXPECT_EQ(log.Count("Multi-part file format!"), 1);
}

}  // namespace
}  // namespace pelm::test
