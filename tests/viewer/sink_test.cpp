#include "viewer/sink.h"

#include <gmock/gmock.h>

#include <thread>

#include "foundation/program.h"
#include "support/scoped.h"
#include "support/temp_dir.h"
#include "viewer/command_line.h"
#include "viewer/lifecycle.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;

class Sink : public testing::Test, public Message_Display {
protected:
    void Show_Message(std::string_view text) override { shown.push_back(Message_Clean(text)); }
    void Replace_Last_Message(std::string_view text) override { shown.back() = text; }
    void Thread_Lines_Waiting() override { ++calls_for_thread_lines; }

    /// Sends "m" and its number at each level but the question's, and gives what was printed.
    static std::string Send_All() {
        testing::internal::CaptureStdout();
        for (const int level : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
            Error_Fct(nullptr, static_cast<Level>(level), MARK_BLUE "m%d", level);
        }
        return testing::internal::GetCapturedStdout();
    }

    std::vector<std::string> shown;
    int calls_for_thread_lines = 0;
    Temp_Dir folder;
    Scoped<std::string> scratch{Scratch_Dir, folder.Path()}, audit_dir{Audit_Dir, folder.Path()};
    Scoped<std::string> name{Prog_Name, "P"}, version{Prog_Version, "1"}, date{Prog_Date, "today"};
    Sink_Installation installation{*this};
};

TEST_F(Sink, The_Trace_Level_Chooses_What_Is_Filed_And_Printed) {
    const std::string untraced = "ERROR:   m1\nWARNING: m2\nREPORT: m4\nTHREAD:  m6\nOVER: m8\n";
    const std::pair<int, std::string> cases[] = {{0, ""},
                                                 {-3, "ERROR:   m1\n"},
                                                 {-2, "ERROR:   m1\nWARNING: m2\n"},
                                                 {-1, untraced},
                                                 {1, untraced + "TRACE:   m11\n"},
                                                 {2, untraced + "TRACE:   m11\nTRACE:       m12\n"}};
    for (const auto& [level, filed] : cases) {
        const Scoped<int8_t> trace(Trace_Level, static_cast<int8_t>(level));
        const Scoped<std::string> file(Trace_File, "trace" + std::to_string(level));
        EXPECT_EQ(Send_All().find("m5") != std::string::npos, level > 0) << level;
        EXPECT_EQ(Read_Whole_File(folder.Path(Trace_File)), filed) << level;
    }
}

TEST_F(Sink, Messages_From_Another_Thread_Wait_For_The_Display_In_Their_Order) {
    const Scoped<int8_t> trace(Trace_Level, -1);
    const Scoped<std::string> file(Trace_File, "trace_threads");
    std::thread([] {
        for (int i = 0; i < 50; ++i) Error_Fct(nullptr, Level::Report, "r%d", i);
        Error_Fct(nullptr, Level::Error, "e");
        Error_Fct(nullptr, Level::Overwrite, "o");
    }).join();
    EXPECT_TRUE(shown.empty()) << "nothing is drawn from another thread";
    EXPECT_EQ(calls_for_thread_lines, 1);
    EXPECT_THAT(Read_Whole_File(folder.Path(Trace_File)), testing::EndsWith("REPORT: r49\nERROR:   e\nOVER: o\n"));

    Sink_Show_Waiting();
    ASSERT_EQ(shown.size(), 51U);
    EXPECT_EQ(shown[0], "r0");
    EXPECT_EQ(shown[49], "r49");
    EXPECT_EQ(shown[50], "o") << "the error, then replaced";
    Error_Fct(nullptr, Level::Report, "here");
    EXPECT_EQ(shown.back(), "here") << "on the display's own thread at once";
    EXPECT_EQ(calls_for_thread_lines, 1);
}

TEST_F(Sink, The_Audit_Mode_Chooses_What_Is_Audited) {
    const std::string stamp = "[0-9]{2}-[A-Z][a-z]{2}-[0-9]{4} [0-9:]{8} ";
    const std::string patterns[] = {"", "(" + stamp + "m[12456]\n){5}", stamp + "m5\n"};
    for (const uint8_t mode : {0, 1, 2}) {
        const Scoped<uint8_t> audit(Audit_Mode, mode);
        const Scoped<std::string> file(Audit_File, "audit" + std::to_string(mode));
        Send_All();
        EXPECT_THAT(Read_Whole_File(folder.Path(Audit_File)), testing::MatchesRegex(patterns[mode]));
    }
}

TEST_F(Sink, The_Console_Gets_What_Is_For_The_User_And_The_Error_Log_One_Heading) {
    Send_All();
    EXPECT_THAT(shown, ElementsAre("m1", "m2", MARK_BLUE "m8"));
    Send_All();
    EXPECT_EQ(Read_Whole_File(folder.Path("Pelmarinth.err")), "\n======== P 1 =====(today)========\nm7\nm7\n");
}

TEST_F(Sink, Thread_Lines_Wait_In_A_Ring) {
    for (int line = 0; line < 130; ++line) Error_Fct(nullptr, Level::Thread, "%-2000d", line);
    const std::vector<std::string> lines = Thread_Lines_Take();
    ASSERT_EQ(lines.size(), 128);
    EXPECT_EQ(lines.front(), "2" + std::string(1022, ' '));
    Error_Fct(nullptr, Level::Thread, "again");
    EXPECT_EQ(calls_for_thread_lines, 2);
}

TEST_F(Sink, A_Traced_Run_Starts_A_New_File_With_The_Banner) {
    const Scoped<int8_t> trace(Trace_Level, 1);
    folder.Write(Trace_File, "the last run\n");
    testing::internal::CaptureStdout();
    Viewer_Start_Trace(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), Read_Whole_File(Trace_File_Path()));
    EXPECT_THAT(Read_Whole_File(Trace_File_Path()),
                testing::ContainsRegex("^TRACE:   P 1.*_Util.*_DICOM.*_Convert.*_Tools"));
}

TEST(Command_Line, Only_The_Letter_After_The_Dash_Counts) {
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{"a b", "-Verbose"}, 5}, {{"-trace", "-2", "a b"}, -2}, {{"-v", "a b", "-T", "999"}, 127}, {{"a b", "-t"}, 0}};
    for (const auto& [words, level] : cases) {
        const Command_Line line = Command_Line_Parse(words).value();
        EXPECT_EQ(line.trace_level, level);
        EXPECT_THAT(line.files, ElementsAre("a b"));
    }
}

}  // namespace
}  // namespace pelm::test
