#include "toolkit/texts.h"

#include "panel.h"

namespace pelm::test {
namespace {

using enum Tool_Flag;
using testing::ElementsAre;

struct Console : Panel {
    void Open(Tool_Flag flags) {
        console.flags = flags;
        Show(console, {10, 10, 300, 150});
        window.key = [this](int code) { console.Input(code); };
    }

    /// Oldest first.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (size_t i = console.Line_Count(); i-- > 0;) lines.push_back(console.Line(i));
        return lines;
    }

    void Strike(std::initializer_list<const char*> keys) {
        for (const char* key : keys) User_Strikes(&window, {key, ""});
    }

    std::optional<std::string> Enter(const std::string& text) {
        console.Read();
        User_Types(&window, text);
        Strike({"Return"});
        return console.Read_Done();
    }

    Texts console;
};

TEST_F(Console, Writes_Are_Split_Cut_And_Overwritten) {
    console.Write("before Init");
    Open(None);
    console.OverWrite("a");
    console.Write("%d\n", 1);
    console.Write("b");
    console.OverWrite("c\nd");
    console.Write("%s\nlost", std::string(300, 'x').c_str());
    console.flags = Disabled;
    console.Write("ignored");
    EXPECT_THAT(Lines(), ElementsAre("a", "1", "", "c", "d", std::string(255, 'x')));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(Console, The_Oldest_Line_Goes_When_The_Store_Is_Full) {
    Open(Vertical_Bar);
    console.Write("first\nsecond");
    for (int i = 0; i < 21; ++i) console.Write("%s", std::string(194, '\n').c_str());
    EXPECT_EQ(console.Line_Count(), 4096U);
    EXPECT_EQ(console.Line(4095), "second");
    console.Scroll(-5000);
    EXPECT_GT(Count(Tool_Colors::Black, {40, 130, 100, 22}), 0) << "the oldest line can be reached";
}

TEST_F(Console, Markup_Lasts_To_The_End_Of_Its_Line) {
    console.font_size = 24;
    Open(None);
    console.Write(MARK_BOLD MARK_RED "H" MARK_BLUE "H\nH");
    const Rect inside = {14, 14, 290, 140};
    const Rect red = Extent(Tool_Colors::Red), blue = Extent(Tool_Colors::Blue), black = Extent(0, inside);
    EXPECT_NEAR(blue.x - red.x, Y_Create_Font(&window, "", "bold", "", 24).Text_Width("H"), 1);
    EXPECT_EQ(red.y - black.y, console.font.Line_Height());
    EXPECT_LT(Count(0, inside), Count(Tool_Colors::Red, inside)) << "not bold";
}

TEST_F(Console, Draws_Each_Markup_In_The_Colour_Chosen_For_Its_Ground) {
    console.font_size = 24;
    console.color = {40, 40, 40};
    const Color normal = Rgb(200, 200, 200), yellow = Rgb(250, 250, 10);
    console.markup_colours[1] = normal;
    console.markup_colours[4] = yellow;
    Open(None);
    console.Write("H" MARK_YELLOW "H" MARK_BLACK "H");
    const Rect inside = {14, 14, 290, 140};
    EXPECT_GT(Count(yellow, inside), 0);
    EXPECT_GT(Extent(normal, inside).width, 2 * Extent(yellow, inside).width) << "the normal colour on both sides";
    EXPECT_EQ(Count(Tool_Colors::Black, inside), 0);
}

TEST_F(Console, Bars_Appear_When_The_Text_Outgrows_It_And_A_Write_Scrolls_Back) {
    Open(Vertical_Bar | Horizontal_Bar | Hexadecimal_Filter);
    const Sliders &vertical = console.Vertical_Slider(), &horizontal = console.Horizontal_Slider();
    const int line = console.font.Line_Height();
    const std::vector<Color> empty = Pixels(console.rect);
    for (int i = 0; i < vertical.height / line; ++i) console.Write("line");
    EXPECT_TRUE(Has(vertical.flags, Hidden) && Has(horizontal.flags, Hidden));
    console.Write("%s", std::string(40, 'W').c_str());
    EXPECT_EQ(vertical.high, static_cast<int>(console.Line_Count()) * line - vertical.height);
    EXPECT_EQ(horizontal.high, 40 * console.font.Text_Width("W") + 6 - horizontal.width);

    console.Write("\n\n\n\n" MARK_BOLD MARK_RED "HHH");
    const Rect newest = Extent(Tool_Colors::Red);
    console.Scroll(-2);
    EXPECT_EQ(vertical.value, 2 * line);
    EXPECT_TRUE(Extent(Tool_Colors::Red).Empty());
    EXPECT_TRUE(Press(horizontal.x + horizontal.width - 18, horizontal.y + 8));
    EXPECT_NEAR(horizontal.value, horizontal.high, 0.1);
    console.Scroll(1);
    EXPECT_NEAR(horizontal.value, horizontal.high - line, 0.1) << "the wheel moves the bar under the pointer";

    Move(399, 0);
    console.OverWrite(MARK_BOLD MARK_RED "HHH");
    EXPECT_EQ(Extent(Tool_Colors::Red), newest);

    console.Cleanup();
    console.Draw();
    EXPECT_TRUE(Pixels(console.rect) == empty);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(Console, The_Line_Is_Edited_At_The_Cursor_And_Handed_Over_Once) {
    Open(None);
    User_Types(&window, "too early");
    console.Read("%d", 512);
    Strike({"Left", "Backspace", "Home", "Backspace", "Num+Del"});
    User_Types(&window, "a ");
    Strike({"Num+End", "Right", "Del", "Num+."});
    EXPECT_EQ(console.Read_Done(), std::nullopt);
    Strike({"Num+Enter", "Backspace"});
    EXPECT_EQ(console.Read_Done(), "a 2.");
    EXPECT_EQ(console.Read_Done(), std::nullopt);
    EXPECT_THAT(Lines(), ElementsAre("a 2."));

    console.Read("%s", std::string(253, 'x').c_str());
    User_Types(&window, "yz");
    EXPECT_EQ(console.Input_Line().substr(252), "xy");
    console.Input(Key_Code::Escape);
    EXPECT_FALSE(console.Reading());
}

TEST_F(Console, Filters_Accept_Only_Their_Characters) {
    for (const auto& [filter, kept] :
         {std::pair{Integer_Filter, "+15-3"}, {Number_Filter, "+1.5e-3"}, {Hexadecimal_Filter, "15e3F"}}) {
        Open(filter);
        EXPECT_EQ(Enter("+1.5e-3xF"), kept);
    }
}

TEST_F(Console, History_Goes_Up_And_Down_But_Keeps_No_Hidden_Line) {
    Open(One_Line);
    Enter("old");
    Enter("new");
    Open(Hidden_Input);
    EXPECT_EQ(Enter("secret"), "secret");
    EXPECT_THAT(Lines(), ElementsAre());

    console.Read();
    std::vector<std::string> shown;
    for (const char* key : {"Up", "Up", "Up", "Down", "Down", "Down"}) {
        Strike({key});
        shown.push_back(console.Input_Line());
    }
    EXPECT_THAT(shown, ElementsAre("new", "old", "old", "old", "new", ""));
}

TEST_F(Console, A_Paste_Ends_At_The_First_Line_End) {
    Open(None);
    for (const char* text : {"512\r\n256", "512\n256"}) {
        console.Read();
        User_Copies(text);
        Strike({"Ctrl+V"});
        EXPECT_EQ(console.Read_Done(), "512");
    }
}

TEST_F(Console, Changes_Are_Reported_And_The_Kept_Cursor_Stays_In_The_Line) {
    Open(Report_Changes);
    console.Read("12345");
    Strike({"Left"});
    EXPECT_EQ(console.Read_Done(), std::nullopt);
    console.Read("abcdef");
    User_Types(&window, "x");
    EXPECT_EQ(console.Read_Done(), "abcdxef");
    console.Read("ab");
    User_Types(&window, "y");
    EXPECT_EQ(console.Read_Done(), "aby");
    EXPECT_TRUE(console.Reading());
}

TEST_F(Console, The_Caret_Shows_Under_The_Pointer_And_Stays_In_The_Box) {
    Open(Hidden_Input);
    console.Read("iii");
    EXPECT_TRUE(Extent(Tool_Colors::Yellow).Empty());
    EXPECT_TRUE(Move(100, 100));
    EXPECT_EQ(Extent(Tool_Colors::Yellow).x, 22 + Y_Create_Font(&window, "", "bold", "", 0).Text_Width("###"));
    console.Read("%s", std::string(60, 'i').c_str());
    EXPECT_NEAR(Extent(Tool_Colors::Yellow).x, 294, 5);
}

}  // namespace
}  // namespace pelm::test
