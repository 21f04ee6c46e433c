#include "colour_maps/dsr_maps.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/background.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

DSR_Color_Map Map(int code) { return DSR_Color_Map_Get(static_cast<DSR_Map_Code>(code)); }
DSR_Color_Map Flow(char letter) { return Map(letter - 'A'); }
DSR_Color Colour(DSR_Color entry) { return {entry.red, entry.green, entry.blue}; }
DSR_Color Swapped(DSR_Color entry) { return {entry.blue, entry.green, entry.red}; }

// The only test that may ask for the grey map, since the first call fixes it.
TEST(DSR_Maps, Grey_Map_Keeps_The_First_Background) {
    const Scoped red(Background_R, 10), green(Background_G, 20), blue(Background_B, 30);
    DSR_Gray_Map_Get();
    Background_R = 99;
    const std::pair<int, DSR_Color> cases[] = {
        {100, {128, 128, 128, 255}}, {199, {254, 254, 254, 255}}, {200, {34, 34, 34, 255}}, {204, {255, 124, 65, 255}},
        {224, {28, 124, 57, 255}},   {243, {90, 255, 255, 255}},  {253, {63, 63, 63, 255}}, {254, {10, 20, 30, 0}}};
    for (const auto& [grey, expected] : cases) EXPECT_EQ(DSR_Gray_Map_Get()[grey], expected) << grey;
}

TEST(DSR_Maps, Every_Code_Gives_A_Map_That_Spares_Annotations_And_Only_Unknown_Ones_Warn) {
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        Message_Log log;
        const DSR_Color_Map map = Map(code);
        const bool inverted = code >= 100 && code <= 125;
        const bool known = code <= 25 || (code >= 84 && code <= 91) || code == 95 || code == 96 || inverted;
        EXPECT_EQ(log.Count("Warning: Unknow color map (#" + std::to_string(code) + ")"), known ? 0 : 1);
        EXPECT_EQ(map, Map(inverted ? code - 100 : known ? code : 26));
        EXPECT_EQ(map[0], DSR_Color{});
        for (const DSR_Color& entry : map) ASSERT_LE(entry.threshold, Colour(entry) == DSR_Color{} ? 0 : 200);
    }
}

TEST(DSR_Maps, Known_Entries) {
    const struct {
        int code;
        int entry;
        DSR_Color expected;
    } cases[] = {
        {0, 1, {0, 240, 251, 199}},
        {0, 127, {0, 3, 51, 15}},
        {0, 128, {}},
        {0, 255, {251, 240, 0, 191}},
        {1, 7, {22, 75, 218, 199}},
        {1, 127, {2, 17, 18, 15}},
        {1, 135, {}},
        {1, 136, {8, 0, 1, 15}},
        {3, 7, {}},
        {3, 255, {255, 250, 0, 199}},
        {4, 3, {}},
        {4, 128, {224, 103, 96, 111}},
        {8, 255, {249, 252, 215, 191}},
        {18, 226, {224, 224, 224, 176}},
        {18, 245, {243, 243, 243, 192}},
        {14, 8, {22, 74, 213, 0}},
        {84, 3, {0, 0, 255, 200}},
        {85, 3, {}},
        {85, 80, {55, 32, 19, 200}},
        {85, 175, {127, 127, 127, 200}},
        {86, 132, {}},
        {86, 159, {0, 0, 238, 200}},
        {87, 159, {228, 98, 0, 200}},
        {88, 175, {0, 0, 238, 200}},
        {89, 175, {0, 109, 238, 200}},
        {90, 175, {238, 88, 0, 200}},
        {91, 26, {0, 109, 238, 200}},
        {95, 4, {2, 2, 28, 20}},
        {96, 255, {96, 18, 55, 200}},
        {26, 255, {0, 250, 255, 200}},
    };
    for (const auto& c : cases) EXPECT_EQ(Map(c.code)[c.entry], c.expected) << c.code << " at " << c.entry;
}

TEST(DSR_Maps, Ramps_Are_Smooth_And_Green_Rises_In_Blocks) {
    for (const char letter : std::string_view("AEFGHJKLMNQRSTUWXYZ")) {
        const DSR_Color_Map map = Flow(letter);
        for (int i = 1; i < 256; ++i) {
            const DSR_Color a = Colour(map[i - 1]), b = Colour(map[i]);
            if (a == DSR_Color{} || b == DSR_Color{}) continue;
            ASSERT_LE(std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue), 8) << letter;
        }
    }
    for (const char letter : std::string_view("BCDIOPV")) {
        const DSR_Color_Map map = Flow(letter);
        for (int i = 16; i < 256; i += i == 120 ? 16 : 8) ASSERT_GT(map[i + 7].green, map[i].green) << letter << i;
    }
}

TEST(DSR_Maps, Derived_Maps_Follow_Their_Sources) {
    const auto a = Flow('A'), h = Flow('H'), j = Flow('J'), n = Flow('N'), x = Flow('X');
    for (int k = 1; k < 128; ++k) {
        ASSERT_EQ(Colour(h[256 - k]), Swapped(h[k]));
        ASSERT_EQ(n[k], Swapped(a[k]));
        ASSERT_EQ(j[128 + k], a[128 + k]);
        ASSERT_EQ(Colour(x[k]), Colour(a[256 - k]));
    }
}

}  // namespace
}  // namespace pelm::test
