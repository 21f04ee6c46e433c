#include "foundation/input.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "foundation/open_files.h"
#include "support/file_builder.h"
#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;

TEST(Input, File_And_Memory_Read_Alike) {
    File_Builder file(Byte_Order::Big);
    for (int i = 0; i < 20000; ++i) file.i32(File_Builder::End, i);
    const Temp_Dir folder;
    Input inputs[] = {*Input::Open(nullptr, folder.Write("data", file.content())), Input(nullptr, file.bytes())};

    for (Input& input : inputs) {
        const auto first = input.Read_At(4, 4, Byte_Order::Big);
        EXPECT_EQ(input.Read_At(16380, 12, Byte_Order::Big)->i32(8), 4097);  // across the end of the read-ahead
        EXPECT_EQ(input.Read_Buffer(40000)->bytes(Byte_Order::Big).i32(39996), 14097);
        EXPECT_EQ(input.Read_Up_To(1 << 20)->size(), 80000 - 56392);
        EXPECT_TRUE(input.At_End());
        EXPECT_EQ(first->i32(0), 1);

        // A view reads as `Read` does, across the end of the read-ahead too.
        ASSERT_TRUE(input.Seek(16376));
        const auto view = input.Read_View(12, Byte_Order::Big);
        EXPECT_EQ(view->i32(0), 4094);
        EXPECT_EQ(view->i32(8), 4096);
        EXPECT_EQ(input.Position(), 16388);

        // Small reads into memory of the caller's, over many windows, and reads at an offset.
        ASSERT_TRUE(input.Seek(0));
        std::vector<uint8_t> copy(file.content().size());
        for (size_t at = 0; at < copy.size(); at += 1000) {
            ASSERT_TRUE(input.Read_Into(std::span(copy).subspan(at, std::min<size_t>(1000, copy.size() - at))));
        }
        EXPECT_EQ(copy, file.content());
        std::ranges::fill(copy, 0);
        ASSERT_TRUE(input.Read_Into_At(40000, std::span(copy).first(40000)));
        EXPECT_TRUE(std::ranges::equal(std::span(copy).first(40000), std::span(file.content()).subspan(40000)));
        EXPECT_TRUE(input.At_End());
    }
}

TEST(Input, Refuses_What_Is_Not_There_And_Stays_Put) {
    const Message_Log log;
    Input input(nullptr, Bytes(std::vector<uint8_t>(10)), "name");
    ASSERT_TRUE(input.Skip(4));
    EXPECT_FALSE(input.Read(7));
    EXPECT_EQ(log.Text(), "End of File while reading: (6 /vs/ 7) (name)\n");

    EXPECT_FALSE(input.Read(-1) || input.Read_Buffer(INT64_MAX) || input.Read_At(8, 3) || input.Read_At(INT64_MAX, 1) ||
                 input.Read_View(7));
    EXPECT_FALSE(input.Skip(-1) || input.Seek(11) || input.Seek(-1));
    std::vector<uint8_t> target(3);
    EXPECT_FALSE(input.Read_Into_At(8, target) || input.Read_Into_At(11, {}) || input.Read_Into_At(-1, target));
    EXPECT_EQ(log.Count("End of File"), 10);
    EXPECT_EQ(log.Count("ERROR: while seeking pos -1"), 2);
    EXPECT_EQ(input.Position(), 4);
}

TEST(Input, Says_Why_A_File_Cannot_Be_Opened_Or_Read) {
    const Temp_Dir folder;
    ASSERT_EQ(mkfifo(folder.Path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(truncate(folder.Write("huge", "").c_str(), int64_t{1} << 31), 0);

    const std::pair<const char*, const char*> cases[] = {
        {"absent", "No such file"}, {"", "Is a directory"}, {"pipe", "Invalid argument"}, {"huge", "File too large"}};
    for (const auto& [name, reason] : cases) {
        const Message_Log log;
        EXPECT_FALSE(Input::Open(nullptr, folder.Path(name)));
        EXPECT_THAT(log.Text(), HasSubstr(std::string("ERROR: Unable to open file\n") + reason));
    }

    EXPECT_FALSE(Input::Try_Open(nullptr, folder.Write("other", "1") + '\0' + ".img"));

    const Message_Log log;
    auto shrinking = Input::Open(nullptr, folder.Write("shrinking", "12345678"));
    folder.Write("shrinking", "123");
    EXPECT_FALSE(shrinking->Read(8));
    EXPECT_THAT(log.Text(), HasSubstr("(3 /vs/ 8)"));
}

TEST(Input, Refuses_A_File_Written_To_While_A_Load_Reads_It) {
    // Replaced by rename, it is read from the file kept open; written in place, it is refused at the next open, kept
    // open or not.
    for (const int kept : {Open_Files::Most_Kept, 0}) {
        SCOPED_TRACE(testing::Message() << kept << " kept open");
        const Temp_Dir folder;
        const std::string path = folder.Write("data", "first");
        const Message_Log log;
        const Open_Files load(kept);
        ASSERT_TRUE(Input::Open(nullptr, path));
        {
            const Open_Files inner;  // a step of the load that keeps files too
            ASSERT_TRUE(Input::Open(nullptr, path));
        }
        EXPECT_FALSE(load.Changed());
        folder.Write("data", "second, and longer");
        EXPECT_FALSE(Input::Open(nullptr, path));
        EXPECT_FALSE(Input::Try_Open(nullptr, path));
        EXPECT_TRUE(load.Changed());
        EXPECT_THAT(log.Text(), HasSubstr("The file changed while it was read"));
        EXPECT_THAT(log.Text(), testing::Not(HasSubstr("Unable to open file")));
    }
}

}  // namespace
}  // namespace pelm::test
