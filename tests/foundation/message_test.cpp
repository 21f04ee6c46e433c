#include "foundation/message.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

void Traced_Function() { Trace_Entry(nullptr, Level::Trace_2); }

TEST(Message, Sink_Gets_What_Passes_The_Trace_Filter) {
    const Message_Log log;
    const Scoped trace(Trace_Level, 2);
    Traced_Function();
    Error_Fct(nullptr, Level::Trace_3, "too deep");
    Error_Fct(nullptr, Level::None, "silent");
    Report_Warning(nullptr, "%d\r", 5);
    {
        const Scoped off(Error_Fct_Off, true);
        EXPECT_EQ(Error_Fct(nullptr, Level::Error, "off"), 0);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(Error_Fct(nullptr, Box_Level::Warning, "Caption", "box %d", 1), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Caption: box 1\n");

    ASSERT_EQ(log.Entries().size(), 2U);
    EXPECT_EQ(log.Entries()[0].text, "in Traced_Function()");
    EXPECT_EQ(log.Entries()[1].text, "    \xF1\x05WARNING:\x02 5\r");
}

TEST(Message, Without_A_Sink_Prints_And_Files_Clean_Text) {
    const Scoped trace(Trace_Level, 3);
    const Scoped audit(Audit_Mode, 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Error_Fct(nullptr, Level::Trace_3, MARK_BOLD "deep\r");
    Error_Fct(nullptr, Level::Error_Log, "log");
    Error_Fct(nullptr, Level::Audit, "audit");
    Error_Fct(nullptr, Level::Overwrite, "nowhere");
    Error_Fct(nullptr, Level::Error, "bad");
    EXPECT_EQ(Error_Fct(nullptr, Level::Question, "sure?"), 0);

    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TRACE:           deep \nERROR LOG:   log \nREPORT:  log \nAUDIT:   audit \n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad\nQuestion: sure?\n");
    EXPECT_EQ(Read_Whole_File(Scratch_Dir + "trace.dat"),
              "TRACE:           deep\nERROR LOG:   log\nREPORT:  log\nAUDIT:   audit\nERROR:   bad\n");
    EXPECT_EQ(Read_Whole_File(Audit_Dir + "audit.dat"), "audit\n");

    struct stat status {};
    ASSERT_EQ(stat(Scratch_Dir.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700U);
}

TEST(Message, Clean_Text_Keeps_UTF8_And_Drops_Style_Bytes) {
    const std::pair<std::string, std::string> cases[] = {
        {MARK_BOLD MARK_YELLOW "WARNING:" MARK_BLACK " Truncated to \"M" MARK_BLUE "üller\"",
         "WARNING: Truncated to \"Müller\""},
        {"山田\t€\n𝄞", "山田\t€\n𝄞"},
        {"M\xFCller \xE9", "Müller é"},          // Latin-1, as the console draws it
        {"a\x80\x9F" MARK_OBLIQUE "b\r", "ab"},  // C1 controls, a style byte, a carriage return
        {"\xE2\x82", "\xC3\xA2"},                // a character cut short: its lead byte is Latin-1
    };
    for (const auto& [text, clean] : cases) EXPECT_EQ(Message_Clean(text), clean) << text;
}

}  // namespace
}  // namespace pelm::test
