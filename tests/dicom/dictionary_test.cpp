#include "dicom/dictionary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "dicom/dictionary_table.h"
#include "dicom/uid_names.h"
#include "foundation/format.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using ::testing::HasSubstr;

std::string Describe(uint16_t group, uint16_t element) {
    const NEMA_db_Entry* entry = NEMA_db_Get(group, element);
    if (!entry) return "none";
    std::string text = String_Format("%s|%d", entry->name.c_str(), entry->vr_count);
    for (size_t i = 0; i < entry->vr.size() && entry->vr[i] != VR::None; ++i) {
        text += String_Format("|%s %d..%d", VR_Text(entry->vr[i]).data(), entry->vm[i].minimum, entry->vm[i].maximum);
    }
    return text;
}

TEST(Dictionary, Finds_Each_Kind_Of_Row) {
    const struct {
        uint16_t group, element;
        const char* expected;
    } cases[] = {
        {0x0010, 0x0010, "Patient's Name|1|PN 1..1"},
        {0x0008, 0x0008, "Image Type|1|CS 2..-1"},
        {0x0004, 0x1500, "Referenced File ID|1|CS 1..8"},
        {0x3006, 0x0050, "Contour Data|1|DS 3..-1"},
        {0x4008, 0x00FF, "Report Production Status (Trial)|-1|CS 1..1"},
        {0x0028, 0x1200, "Gray Lookup Table Data|-3|US 1..-1|SS 1..-1|OW 1..-1"},
        {0x0028, 0x0071, "Perimeter Value|-2|US 1..1|SS 1..1"},
        {0x0040, 0x9211, "Real World Value Last Value Mapped|2|US 1..1|SS 1..1"},
        {0x0018, 0x1240, "Upper/Lower Pixel Values|0|RT -1..0"},
        {0x6002, 0x3000, "Overlay Data|2|OB 1..1|OW 1..1"},
        {0xFFFE, 0xE000, "Item|1|I- 1..1"},
        {0xFFFE, 0xE0DD, "Sequence Delimitation Item|1|Ia 1..1"},
        {0x0028, 0x0800, "Code Label|-1|CS 1..-1"},
        {0x0028, 0x0810, "none"},
        {0x6001, 0x3000, "none"},
        {0x6100, 0x3000, "none"},
        {0x7FE0, 0x0010, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(c.group, c.element), c.expected);
}

TEST(Dictionary, Is_Rebuilt_Once_From_Every_Line) {
    int lines = 0;
    for (const NEMA_db_Table table : NEMA_db_Tables()) lines += static_cast<int>(table.size());

    Message_Log log;
    NEMA_db_Cleanup();
    EXPECT_EQ(NEMA_db_Init(), lines);
    EXPECT_EQ(NEMA_db_Init(), 0);
    EXPECT_EQ(log.Text(), "");

    NEMA_db_Stool(Main_Window, Level::Report);
    EXPECT_EQ(std::ssize(log.Entries()), lines + std::ssize(NEMA_db_Tables()));
    EXPECT_THAT(log.Text(), HasSubstr("--- Group 60xx ---\n0010 Overlay Rows 1 US 1\n"));
    EXPECT_THAT(log.Text(), HasSubstr("\n08x0 Code Label -1 CS 1-n\n"));
}

TEST(Dictionary, Reads_A_Group_At_Its_First_Look_Up_Once_Whatever_The_Thread) {
    int lines = 0;
    int read_lines = 0;  // of the patient group and of the overlays'
    for (const NEMA_db_Table table : NEMA_db_Tables()) {
        lines += static_cast<int>(table.size());
        const std::string_view first = table.front();
        if (first.starts_with("(0010,") || first.starts_with("(60xx,")) read_lines += static_cast<int>(table.size());
    }

    Message_Log log;
    NEMA_db_Cleanup();
    std::vector<std::string> seen(8);
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < seen.size(); ++i) {
            threads.emplace_back([&seen, i] {
                seen[i] = Describe(0x0010, 0x0010) + "/" + Describe(0x6002, 0x3000) + "/" + Describe(0x0010, 0x0011);
            });
        }
    }
    for (const std::string& text : seen)
        EXPECT_EQ(text, "Patient's Name|1|PN 1..1/Overlay Data|2|OB 1..1|OW 1..1/none");
    EXPECT_EQ(NEMA_db_Init(), lines - read_lines);
    EXPECT_EQ(log.Text(), "");
}

TEST(Dictionary, A_Duplicate_Is_Skipped_And_A_Syntax_Error_Ends_The_Table) {
    const char* const table[] = {
        "(0010,0010) Again LO 1",
        "(0abc,0001) Ends (so) (US 2) or (OW 1-n)",
        "(0ABC,0002) Broken US 1)",
        "(0ABC,0003) Not read US 1",
    };
    NEMA_db_Init();
    Message_Log log;
    EXPECT_EQ(NEMA_db_Read_Table(table), 1);
    EXPECT_EQ(Describe(0x0010, 0x0010), "Patient's Name|1|PN 1..1");
    EXPECT_EQ(Describe(0x0ABC, 0x0001), "Ends (so)|2|US 2..2|OW 1..-1");
    EXPECT_EQ(Describe(0x0ABC, 0x0003), "none");
    EXPECT_EQ(log.Count("duplicate tag (0010,0010)"), 1);
    EXPECT_EQ(log.Count("Syntax error in definition file for (0ABC,0002)"), 1);
    NEMA_db_Cleanup();
}

TEST(UID_Names, Match_Whole_Texts_Only) {
    EXPECT_EQ(UID_Name("1.2.840.10008.1.2"), "UID Implicit VR, Little Endian");
    EXPECT_EQ(UID_Name("1.2.840.10008.5.1.4.31"), "Modality Worklist Information Model - FIND");
    for (const char* uid : {"", "1.2.840.10008.1.2.4", "1.2.840.10008.1.2 ", "1.2.999.4.5.9915127.8.614.1"}) {
        EXPECT_EQ(UID_Name(uid), "") << uid;
    }
}

}  // namespace
}  // namespace pelm::test
