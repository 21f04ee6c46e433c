#include "foundation/strings.h"

#include <gmock/gmock.h>

#include "foundation/path.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(Strings, Case_Is_That_Of_Ascii) {
    EXPECT_EQ(To_Upper("az`{\xE9"), "AZ`{\xE9");
    EXPECT_EQ(To_Lower("AZ@[\xC9"), "az@[\xC9");
    EXPECT_EQ(Compare_No_Case("Abc", "aBC"), 0);
    EXPECT_EQ(Compare_No_Case("ab", "ABC"), -1);
    EXPECT_EQ(Compare_No_Case("B", "a"), 1);
    EXPECT_EQ(Compare_No_Case("\xE9", "z"), 1);
    EXPECT_FALSE(Equal_No_Case("ab", "abc"));
    EXPECT_TRUE(Starts_With_No_Case("NRRD0004", "nrrd"));
    EXPECT_FALSE(Starts_With_No_Case("NR", "nrrd"));
    EXPECT_TRUE(Ends_With_No_Case("a.HDR", ".hdr"));
    EXPECT_FALSE(Ends_With_No_Case("dr", ".hdr"));
    EXPECT_EQ(Find_No_Case("GE Medical", "MEDICAL"), 3u);
    EXPECT_FALSE(Contains_No_Case("GE Medica", "MEDICAL"));
}

TEST(Strings, Split_Keeps_Empty_Fields_And_Split_Words_Drops_Them) {
    EXPECT_THAT(Split("\\a\\\\b\\", '\\'), ElementsAre("", "a", "", "b", ""));
    EXPECT_THAT(Split("", ','), ElementsAre(""));
    EXPECT_THAT(Split_Words(" a \t b\r\n"), ElementsAre("a", "b"));
    EXPECT_THAT(Split_Words(",,", ","), IsEmpty());
    EXPECT_EQ(Trim(" \r\n"), "");
}

TEST(Strings, Rewrites) {
    const std::string long_quoted = '"' + std::string(1024, 'x');
    const std::string long_bracketed = '(' + std::string(4095, 'x');
    const struct {
        std::string (*rewrite)(std::string_view);
        std::string text, expected;
    } cases[] = {
        {String_Trim, "  a b \t\n", "a b"},
        {String_Trim, "\na\r\n", "\na\r"},
        {String_Trim, " \t ", ""},
        {String_Unquote, "\"\"a\"\"", "\"a\""},
        {String_Unquote, "\"", ""},
        {String_Unquote, "a\"", "a\""},
        {String_Unquote, long_quoted, long_quoted},
        {String_Strip_Brackets, "\t( value >  \n", " value "},
        {String_Strip_Brackets, ")", ")"},
        {String_Strip_Brackets, "\n\n", "\n"},
        {String_Strip_Brackets, "()", ""},
        {String_Strip_Brackets, long_bracketed, long_bracketed},
        {String_Strip_Newline, "a\r\n\r\n\r\n", "a\r\n"},
        {String_Lower, "KEY \"Value\" END \"Open", "key \"Value\" end \"Open"},
        {String_Upper, "key \"Value\" end", "KEY \"Value\" END"},
        {String_Capitalize, "o'BRIEN-smith,j.r\tX \"van\" dyke", "O'Brien-Smith,J.R\tx \"van\" Dyke"},
        {String_Identifier, "Slice_no. 2 \xE9", "SLICE_NO2"},
        {String_Make_Symbol, "a b:/c:\xE9:;:", "a_b2fce9___"},
        {String_File_Name, "//a///b\\\\c:d*?\"<>|\t\xE9.x", "//a/b/c_d________.x"},
    };
    for (const auto& [rewrite, text, expected] : cases) EXPECT_EQ(rewrite(text), expected) << text;
}

TEST(Strings, Tokens_Respect_Quotes_And_Brackets) {
    EXPECT_THAT(String_Tokens("a, b,,c,", ", "), ElementsAre("a", "b", "c"));
    EXPECT_THAT(String_Tokens(" a", " "), ElementsAre("", "a"));
    EXPECT_THAT(String_Tokens("x [3 [4] 5] \"p [q\" y", " "), ElementsAre("x", "[3 [4] 5]", "\"p [q\"", "y"));
    EXPECT_THAT(String_Tokens("a b] c d", " "), ElementsAre("a", "b] c d"));
    EXPECT_THAT(String_Tokens("", " "), IsEmpty());

    std::string_view line = "key=1 2";
    EXPECT_EQ(String_Token(line, "="), "key");
    EXPECT_EQ(String_Token(line, " "), "1");
    EXPECT_EQ(line, "2");
}

TEST(Strings, Match) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"scan.dcm", "*.dcm", true}, {"scan.DCM", "*.dcm", false}, {"abc", "*.*", true},
        {"abc", "*", true},          {"a.b", "*", false},          {"DICOM_CT.txt", "DICOM_[A-Z]*.txt", true},
        {"b", "[!abc]", false},      {"!", "[!abc]", true},        {"-", "[a-]", true},
        {"b", "[a-]", false},        {"bx", "(a-c]x", true},       {"c", "[abc", true},
        {"a", "a**", false},         {"abab", "*ab", true},        {"abc", "a?", false},
        {"a", "a?", false},          {"\xE9", "[a-\xFF]", true},
    };
    for (const auto& [name, pattern, expected] : cases) {
        EXPECT_EQ(String_Match(name, pattern), expected) << name << " against " << pattern;
    }
}

TEST(Strings, Characters_Are_UTF8_Sequences_Or_Single_Bytes) {
    const struct {
        std::string text;
        size_t first_two, count;
    } cases[] = {
        {"abc", 2, 3},          {"éa", 3, 2},        {"€𝄞x", 7, 3},      {"M\xFCller", 2, 6},
        {"\xE2\x82\xAC", 3, 1}, {"\xE2\x82x", 2, 3}, {"\xC0\x80", 2, 2}, {"", 0, 0},
    };
    for (const auto& [text, first_two, count] : cases) {
        EXPECT_EQ(Characters_Size(text, 2), first_two) << text;
        EXPECT_EQ(Character_Count(text), count) << text;
    }
}

TEST(Strings, Counts) {
    EXPECT_EQ(String_Byte_Size(-5'000'000'000), "-5000000000 bytes");
    EXPECT_EQ(String_Byte_Size(1023), "1023 bytes");
    EXPECT_EQ(String_Byte_Size(1024), "1.00 Kb");
    EXPECT_EQ(String_Byte_Size(1'572'864), "1.50 Mb");
    EXPECT_EQ(String_Byte_Size(int64_t{3} << 50), "3072.00 Tb");

    EXPECT_EQ(String_Thousands(1000), "1,000");
    EXPECT_EQ(String_Thousands(-999), "-999");
    EXPECT_EQ(String_Thousands(-1234567), "-1,234,567");
    EXPECT_EQ(String_Thousands(INT64_MIN), "-9,223,372,036,854,775,808");
}

TEST(Path, Split) {
    const std::pair<const char*, Path_Parts> cases[] = {
        {"", {}},
        {"/data/scan.IMA;1;1", {"/data/", "scan", ".IMA"}},
        {"a.b/scan", {"a.b/", "scan", ""}},
        {"a.b.nrrd", {"", "a.b", ".nrrd"}},
        {"series.dicom", {"", "series.dicom", ""}},
        {"img.001", {"", "img.001", ""}},
        {"file.", {"", "file", "."}},
        {"c:\\seq\\flash.ppl", {"c:\\seq\\", "flash", ".ppl"}},
        {"/data/abc:\\def", {"/data/", "abc:\\def", ""}},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(Path_Split(path), expected) << path;
}

}  // namespace
}  // namespace pelm::test
