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

}  // namespace
}  // namespace pelm::test
