#include "platform/text_encoding.h"

#include <gtest/gtest.h>

namespace pelm::test {
namespace {

TEST(Text_Encoding, Appends_UTF8_And_Replaces_What_Is_No_Character) {
    std::string text = "a";
    ASSERT_TRUE(Text_Append_UTF8(text, "\xA4\xFF\xA4", "ISO-8859-15"));
    EXPECT_EQ(text, "a€ÿ€");
    ASSERT_TRUE(Text_Append_UTF8(text, "\xC8\xAB\xFF\xC8\xAB\xC8", "EUC-KR"));
    EXPECT_EQ(text, "a€ÿ€홍\xEF\xBF\xBD홍\xEF\xBF\xBD");

    EXPECT_FALSE(Text_Append_UTF8(text, "x", "NO-SUCH-SET"));
    EXPECT_EQ(text, "a€ÿ€홍\xEF\xBF\xBD홍\xEF\xBF\xBD");
}

TEST(Text_Encoding, A_Character_Is_A_Well_Formed_UTF8_Sequence_Or_One_Byte) {
    const struct {
        std::string_view text;
        size_t size;
    } cases[] = {
        {"a\xC3\xA9", 1},
        {"\xC3\xA9", 2},
        {"\xE2\x82\xAC!", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\xE2\x82", 1},
        {"\xC3(", 1},
        {"\xA9\xA9", 1},
        {"\xC0\x80", 1},
        {"\xE0\x9F\xBF", 1},
        {"\xF0\x8F\xBF\xBF", 1},
        {"\xED\xA0\x80", 1},
        {"\xED\x9F\xBF", 3},
        {"\xF4\x90\x80\x80", 1},
        {"\xF8\x88\x80\x80", 1},
        {"\xFF", 1},
    };
    for (const auto& [text, size] : cases) EXPECT_EQ(Character_Size(text), size) << testing::PrintToString(text);
}

}  // namespace
}  // namespace pelm::test
