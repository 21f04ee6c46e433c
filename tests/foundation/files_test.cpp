#include "foundation/files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

std::vector<std::string> Names(const std::vector<File_List_Entry>& list) {
    std::vector<std::string> names;
    for (const auto& entry : list) names.push_back(entry.Name);
    return names;
}

class Files : public testing::Test {
protected:
    const Temp_Dir folder;
    Message_Log log;
};

TEST_F(Files, Only_A_Regular_File_Exists) {
    const std::string file = folder.Write("scan.img", "");
    ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);

    EXPECT_TRUE(File_Exists_Parts(folder.Path(), "scan", ".img"));
    EXPECT_FALSE(File_Exists(folder.Path()));
    EXPECT_FALSE(File_Exists(folder.Path("pipe")));
    EXPECT_FALSE(File_Exists(file + '\0' + "x"));
    EXPECT_FALSE(Directory_Exists(file));
    EXPECT_TRUE(Directory_Exists("/"));
}

TEST_F(Files, Find_Prefers_The_Exact_Name_And_Then_Ignores_Case) {
    const std::string upper = folder.Write("Study/SCAN.IMG", "");
    const std::string lower = folder.Write("Study/scan.img", "");

    EXPECT_EQ(File_Find(lower), lower);
    EXPECT_EQ(File_Find(folder.Path("STUDY/scan.img")), lower);
    EXPECT_EQ(File_Find(folder.Path("study/Scan.img")), upper);
    EXPECT_EQ(File_Find(folder.Path("study/scan.hdr")), std::nullopt);
    EXPECT_EQ(File_Find(folder.Path("study")), std::nullopt);
    EXPECT_EQ(File_Find(""), std::nullopt);
}

TEST_F(Files, A_Name_From_A_File_Is_Held_To_Its_Folder_By_Its_Text_And_Links_Are_Followed) {
    const std::string study = folder.Path("study");
    const std::string inside = folder.Write("study/Data/a.raw", "");
    const std::string outside = folder.Write("study2/secret", "");
    fs::create_symlink(inside, study + "/link_in");
    fs::create_symlink(outside, study + "/link_out");
    fs::create_symlink(folder.Path("study2"), study + "/folder_out");
    fs::create_symlink(study, folder.Path("alias"));

    EXPECT_EQ(File_Find_Below(study, "DATA\\A.RAW"), inside);
    EXPECT_EQ(File_Find_Below(folder.Path("alias/"), "Data/a.raw"), folder.Path("alias/Data/a.raw"));
    // A dataset that versions its files keeps them as links into a store elsewhere.
    EXPECT_EQ(File_Find_Below(study, "./link_in"), study + "/./link_in");
    EXPECT_EQ(File_Find_Below(study, "LINK_OUT"), study + "/link_out");
    EXPECT_EQ(File_Find_Below(study, "folder_out/secret"), study + "/folder_out/secret");
    for (const char* name : {"..\\study2\\secret", "Data/../Data/a.raw", "/Data/a.raw", "\\Data\\a.raw", "Data", ""}) {
        EXPECT_EQ(File_Find_Below(study, name), std::nullopt) << name;
    }
    // An absolute name may be written in the terms of the folder behind a link.
    EXPECT_EQ(Name_Below_Folder(folder.Path("alias/"), inside), "Data/a.raw");
}

TEST(Names_From_Files, Tell_Where_They_Lead_By_Their_Text_And_What_They_End_In) {
    const struct {
        const char* name;
        std::optional<std::string> below;  ///< /scans/study/
        const char* last;
    } cases[] = {
        {"ct.i33", "ct.i33", "ct.i33"},
        {"data\\ct.img", "data/ct.img", "ct.img"},
        {"./a/b", "./a/b", "b"},
        {"..data/x", "..data/x", "x"},
        {"/scans/study/sub/ct.i33", "sub/ct.i33", "ct.i33"},
        {"/scans//study/./ct.i33", "ct.i33", "ct.i33"},
        {"/../scans/study/ct.i33", "ct.i33", "ct.i33"},
        {"../study/sub/ct.i33", "sub/ct.i33", "ct.i33"},
        {"a/../b", "b", "b"},
        {"sub\\..\\..\\study\\ct.i33", "ct.i33", "ct.i33"},
        {"/data/scans/ct.i33", std::nullopt, "ct.i33"},
        {"/scans/study2/ct.i33", std::nullopt, "ct.i33"},
        {"/scans/study/../ct.i33", std::nullopt, "ct.i33"},
        {"C:\\scans\\study\\ct.i33", std::nullopt, "ct.i33"},
        {"c:ct.i33", std::nullopt, "ct.i33"},
        {"..\\data\\ct.img", std::nullopt, "ct.img"},
        {"\\\\server\\share\\x", std::nullopt, "x"},
        {"/scans/study/", std::nullopt, ""},
        {"sub/..", std::nullopt, ".."},
        {"..", std::nullopt, ".."},
    };
    for (const auto& [name, below, last] : cases) {
        EXPECT_EQ(Name_Below_Folder("/scans/study/", name), below) << name;
        EXPECT_EQ(Name_Last_Component(name), last) << name;
    }
}

TEST_F(Files, Making_A_Directory_Leaves_Existing_Ones_Alone) {
    fs::create_directory(folder.Path("kept"));
    const auto permissions = fs::perms::owner_all | fs::perms::group_exec;
    fs::permissions(folder.Path("kept"), permissions);

    EXPECT_TRUE(Directory_Make(folder.Path("kept/a/b")));
    EXPECT_TRUE(fs::is_directory(folder.Path("kept/a/b")));
    EXPECT_EQ(fs::status(folder.Path("kept")).permissions(), permissions);
    EXPECT_FALSE(Directory_Make(folder.Write("file", "")));
}

TEST_F(Files, Paths_Resolve_Against_The_Working_Directory) {
    const fs::path before = fs::current_path();
    folder.Write("A/b/Scan.img", "");
    fs::current_path(folder.Path("A/b"));
    const std::string top = fs::canonical(folder.Path()).string();

    const std::pair<const char*, std::string> cases[] = {
        {"", top + "/A/b/"},      {".", top + "/A/b/"}, {"./C", top + "/A/b/C/"}, {"..", top + "/A/"},
        {"../../x", top + "/x/"}, {".git", ".git/"},    {"/Other", "/Other/"},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(Directory_Get_Current(path), expected) << path;
    EXPECT_EQ(File_Find_Below("", "scan.IMG"), "Scan.img");
    fs::current_path("/");
    EXPECT_EQ(Directory_Get_Current("../.."), "/");
    fs::current_path(before);
}

TEST_F(Files, Listings) {
    for (const char* name : {"b.DCM", "a.dcm.dcm", "README", ".hidden/x"}) folder.Write(name, "");
    EXPECT_FALSE(Directory_Has_Subdirectories(folder.Path()));
    folder.Write("sub.dcm/x", "");
    EXPECT_TRUE(Directory_Has_Subdirectories(folder.Path()));

    EXPECT_THAT(Names(Directory_List(folder.Path())), ElementsAre(".", "..", ".hidden", "sub.dcm"));
    EXPECT_THAT(Names(File_List(folder.Path(), "*.*")), ElementsAre("README", "a.dcm.dcm", "b.DCM"));
    EXPECT_THAT(Names(File_List(folder.Path(), "*.dcm")), ElementsAre("a.dcm.dcm", "b.DCM"));
    EXPECT_THAT(File_List(folder.Path(), "?.txt"), IsEmpty());

    const std::string large = folder.Write("large/x", "");
    fs::resize_file(large, 5'000'000'000);
    const timespec times[] = {{1, 500}, {1, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, large.c_str(), times, 0), 0);
    const File_List_Entry entry = File_List(folder.Path("large"), "?").at(0);
    EXPECT_EQ(entry.File, large);
    EXPECT_EQ(entry.size, 5'000'000'000);
    EXPECT_EQ(entry.last_write, 116'444'736'010'000'005);
}

TEST_F(Files, Copy_Takes_What_The_Destination_Lacks_From_The_Source) {
    for (const size_t size : {0, 65536, 150'000}) {
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i % 251);
        EXPECT_TRUE(File_Copy(folder.Write("in/scan.dcm", content), folder.Path("out/new/")));
        EXPECT_TRUE(File_Exists(folder.Path("out/new/scan.dcm")));
        EXPECT_TRUE(Read_Whole_File(folder.Path("out/new/scan.dcm")) == content) << size;
    }
    EXPECT_TRUE(File_Copy(folder.Path("in/scan.dcm"), "second"));
    EXPECT_TRUE(File_Exists(folder.Path("in/second.dcm")));
}

TEST_F(Files, Copy_Onto_Itself_Leaves_The_File_Alone) {
    const std::string source = folder.Write("scan.dcm", "pixels");
    fs::create_hard_link(source, folder.Path("twin.dcm"));

    EXPECT_FALSE(File_Copy(source, folder.Path()));
    EXPECT_FALSE(File_Copy(source, "twin"));
    EXPECT_EQ(log.Count("Unable to open"), 2);
    EXPECT_EQ(Read_Whole_File(source), "pixels");
}

TEST_F(Files, Copy_Reports_Read_And_Write_Errors) {
    // A regular file whose first byte, at address 0, cannot be read.
    EXPECT_FALSE(File_Copy("/proc/self/mem", folder.Path()));
    EXPECT_THAT(log.Text(), HasSubstr("Reading from /proc/self/mem"));

    EXPECT_FALSE(File_Copy(folder.Write("scan", "pixels"), "/dev/full"));
    EXPECT_THAT(log.Text(), HasSubstr("Writing to /dev/full\n\t\t No space left"));
}

TEST_F(Files, Move_Never_Replaces) {
    const std::string source = folder.Write("scan.dcm", "new");
    const std::string taken = folder.Write("out/scan.dcm", "old");
    fs::permissions(source, fs::perms::owner_read);

    EXPECT_FALSE(File_Move(source, folder.Path("out/")));
    EXPECT_THAT(log.Text(), HasSubstr("to " + taken + "\n\t\t File exists"));
    EXPECT_EQ(Read_Whole_File(taken), "old");

    EXPECT_TRUE(File_Delete(taken));
    EXPECT_TRUE(File_Move(source, folder.Path("out/")));
    EXPECT_EQ(Read_Whole_File(taken), "new");
    EXPECT_EQ(fs::status(taken).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(File_Delete(source));
    EXPECT_THAT(log.Text(), HasSubstr("Unable to unlink " + source + "!"));
}

}  // namespace
}  // namespace pelm::test
