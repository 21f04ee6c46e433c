#include "foundation/xml.h"

#include <gtest/gtest.h>

#include <random>

namespace pelm::test {
namespace {

using namespace std::string_view_literals;

TEST(XML, Tags_And_Values) {
    const auto text = "x<IMAGES n=1><IMAGE width=512 path=\"a/b\"/><FLAG/><Slope2=\"0.5\"/><Date=12/08/2018><last"sv;

    EXPECT_EQ(XML_Tag_Next(text).text, "IMAGES n=1");
    EXPECT_EQ(XML_Tag_Next(text).end, 13u);
    EXPECT_EQ(XML_Tag_Find(text, "IMAGE"), "width=512 path=\"a");
    EXPECT_EQ(XML_Tag_Find(text, "FLAG"), "");
    EXPECT_EQ(XML_Tag_Find(text, "IMAG"), std::nullopt);
    EXPECT_EQ(XML_Value_Get(text, "Slope"), "\"0.5\"");
    EXPECT_EQ(XML_Value_Get(text, "Date"), "12");
    EXPECT_EQ(XML_Value_Get(text, "width"), std::nullopt);
    EXPECT_TRUE(XML_Tag_Exists(text, "last"));
    EXPECT_FALSE(XML_Tag_Exists(text, "IMAGE"));
    EXPECT_FALSE(XML_Tag_Exists("<a>\0<b>"sv, "b"));
}

TEST(XML, Element_Contents) {
    const std::pair<const char*, const char*> cases[] = {
        {"no markup", ""},
        {"<a>1</a>-<a>2</a>", "12"},
        {"<a>1<a>2</a>3</a>", "1<a>2</a>3"},
        {"<a>1<br>2<c/></a>", "1<br>2<c/>"},
        {"<a>open<a>2</a>", "2"},
        {"<a><b n=1>x</b></a>", ""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(XML_Element_Get(text, "a"), expected) << text;
}

/// The plain definition, whose cost doubles with every tag left open.
size_t Length_By_Recursion(std::string_view text, std::string_view name) {
    for (size_t at = 0;;) {
        const XML_Tag tag = XML_Tag_Next(text.substr(at));
        at += tag.end;
        if (tag.text.empty()) return 0;
        if (tag.text.ends_with('/')) continue;
        if (tag.text.starts_with('/')) return tag.text.substr(1) == name ? at : 0;
        at += Length_By_Recursion(text.substr(at), tag.text);
    }
}

/// The plain definition: each opening tag measured on its own, and the scan going on after what it found.
std::string Contents_By_Recursion(std::string_view text, std::string_view name) {
    std::string contents;
    for (size_t at = 0;;) {
        const XML_Tag tag = XML_Tag_Next(text.substr(at));
        at += tag.end;
        if (tag.text.empty()) return contents;
        if (tag.text != name) continue;
        if (const size_t length = Length_By_Recursion(text.substr(at), name); length > 0) {
            contents += text.substr(at, length);
            contents.resize(contents.rfind('<'));
            at += length;
        }
    }
}

TEST(XML, One_Pass_Agrees_With_Recursion) {
    const char* const pieces[] = {"<a>", "</a>", "<b>", "</b>", "<a/>", "</c>", "x", "y"};
    std::minstd_rand random;
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        for (int i = 0; i < 10; ++i) text += pieces[random() % std::size(pieces)];
        ASSERT_EQ(XML_Element_Length(text, "a"), Length_By_Recursion(text, "a")) << text;
        ASSERT_EQ(XML_Element_Get(text, "a"), Contents_By_Recursion(text, "a")) << text;
        ASSERT_EQ(XML_Element_Get(text, "b"), Contents_By_Recursion(text, "b")) << text;
    }
}

TEST(XML, Survives_Many_Open_Tags) {
    std::string text;
    for (int i = 0; i < 100'000; ++i) text += "<a>";
    text += "x</a>";
    EXPECT_EQ(XML_Element_Length(text, "a"), 0u);
    EXPECT_EQ(XML_Element_Get(text, "a"), "x");
}

}  // namespace
}  // namespace pelm::test
