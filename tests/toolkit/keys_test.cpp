#include "panel.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;

struct Keys : Panel {
    std::vector<int> Codes(std::initializer_list<Stroke> strokes) {
        std::vector<int> codes;
        window.key = [&](int code) { codes.push_back(code); };
        for (const Stroke& stroke : strokes) User_Strikes(&window, stroke);
        window.key = nullptr;
        return codes;
    }
};

TEST_F(Keys, Each_Key_Gives_Its_Code_Once) {
    const std::pair<Stroke, std::vector<int>> cases[] = {
        {{"A", "a"}, {'a'}},
        {{"Shift+A", "A"}, {0x100, 'A'}},
        {{"\xC3\x89", "\xC3\xA9"}, {0xE9}},
        {{"\xD0\x96", "\xD0\xB6"}, {}},  // beyond Latin-1 it would read as modifier bits
        {{"7", "7"}, {'7'}},
        {{"Shift+!", "!", 0x02}, {0x131, '!'}},
        {{"Ctrl+V", "\x16"}, {0x256}},
        {{"Ctrl+3", "\x1B"}, {0x233}},
        {{"Return", "\r"}, {13}},
        {{"Backspace", "\b"}, {8}},
        {{"Shift+Backtab", ""}, {0x109}},
        {{"Shift", ""}, {16}},
        {{"Left", ""}, {0x825}},
        {{"Ctrl+PgUp", ""}, {0xA21}},
        {{"Del", "\x7F"}, {0x82E}},
        {{"F12", ""}, {0x87B}},
        {{"Print", ""}, {0x82A}},
        {{"Num+Left", ""}, {0x1064}},
        {{"Num+4", "4"}, {0x2064}},
        {{"Num+5", "5"}, {0x1065}},
        {{"Num+Clear", ""}, {0x1065}},
        {{"Num+5", "5", 0, true}, {0x2065}},
        {{"Num+Enter", "\r"}, {0x100D}},
        {{"Num+/", "/"}, {0x106F}},
        {{"Num+.", "."}, {0x106E}},
        {{"Alt", ""}, {18}},
        {{"Alt+X", "x"}, {0x458}},
        {{"Alt+Home", ""}, {0xC24}},
        {{"Alt+Num+End", ""}, {0x1461}},
        {{"Alt+Num+/", "/"}, {0x146F}},
        {{"Alt+Num+Enter", "\r"}, {0x140D}},
    };
    for (const auto& [stroke, codes] : cases) EXPECT_EQ(Codes({stroke}), codes) << stroke.keys;
    application->Deliver_Events();
    EXPECT_TRUE(window.Is_Visible());
}

TEST_F(Keys, A_Key_Without_A_Character_Does_Not_Swallow_The_Next_One) {
    EXPECT_THAT(Codes({{"Ctrl+1", ""}, {"A", "a"}, {"Num+Del", ""}, {"B", "b"}}), ElementsAre(0x231, 'a', 0x102E, 'b'));
}

TEST_F(Keys, Escape_Closes_The_Window_And_Gives_No_Code) {
    EXPECT_THAT(Codes({{"Esc", "\x1B"}}), ElementsAre());
    application->Deliver_Events();
    EXPECT_FALSE(window.Is_Visible());
}

TEST_F(Keys, The_Simple_Translation_Knows_The_US_Layout) {
    const auto code = [&](int key) { return Y_Key_Code_Simple(&window, {Key_Message::Key_Down, key}); };
    EXPECT_THAT((std::vector{code('A'), code('2'), code(187), code(37), code(105)}),
                ElementsAre('a', '2', '=', 0x825, '9'));
    Codes({{"Ctrl+Shift+F1", ""}});
    EXPECT_THAT((std::vector{code('A'), code('2'), code(220)}), ElementsAre(0x241, 0x240, 0x27C));
    EXPECT_THAT((std::vector{code(27), code('A'), code('A')}), ElementsAre(0, 0, 0x241));
}

}  // namespace
}  // namespace pelm::test
