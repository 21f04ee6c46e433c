#include "toolkit/buttons.h"

#include "panel.h"
#include "toolkit/check_lists.h"

namespace pelm::test {
namespace {

using enum Tool_Flag;
using Buttons_And_Boxes = Panel;

TEST_F(Buttons_And_Boxes, A_Button_Lights_Up_Under_The_Pointer_And_Sinks_When_On) {
    Buttons button;
    button.name = "I I";
    button.flags = Keep_Faces;
    Show(button, {10, 10, 80, 30});
    EXPECT_EQ(At(11, 25), Grey_Level(250));
    EXPECT_FALSE(Press(91, 40));
    EXPECT_EQ(At(20, 25), Grey);
    EXPECT_TRUE(Press(90, 40));
    EXPECT_EQ(At(20, 25), Lit);

    button.state = true;
    button.Adjust();
    EXPECT_EQ(At(11, 25), Grey_Level(104));
    EXPECT_GT(Count(Tool_Colors::White, button.rect), 0);
    button.Deselect();
    EXPECT_EQ(At(20, 25), Grey);

    Erase();
    button.Adjust();
    EXPECT_TRUE(Drawn_Extent().Empty()) << "the state has not changed";
    button.flags |= Disabled;
    EXPECT_FALSE(Press(50, 25));
    EXPECT_TRUE(button.Select(Select_Event::Hit_Test));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(Buttons_And_Boxes, Shaded_Faces_Follow_State_Colour_And_Size) {
    Buttons button;
    button.color = {20, 200, 30};
    Show(button, {10, 10, 106, 106});
    const auto middle = [&] { return At(10 + button.width / 2, 63); };
    EXPECT_EQ(middle(), Rgb(20, 200, 30));
    button.state = true;
    button.Adjust();
    EXPECT_EQ(middle(), Rgb(0, 160, 0));
    Move(50, 50);
    EXPECT_EQ(middle(), Rgb(190, 60, 60));

    Move(399, 0);
    button.color = {140, 140, 240};
    button.Init();
    button.Draw();
    EXPECT_EQ(middle(), Rgb(100, 100, 200));
    button.width = 206;
    button.Init();
    Move(50, 50);
    EXPECT_EQ(middle(), Rgb(190, 60, 60));

    ASSERT_TRUE(button.Set_Face_Select(0x123456));
    button.Init();
    button.Draw();
    EXPECT_EQ(middle(), Rgb(0x12, 0x34, 0x56));
}

TEST_F(Buttons_And_Boxes, Indicators_Have_Their_Colours) {
    const std::tuple<Tool_Flag, int, Color> cases[] = {
        {None, 0, Grey},
        {None, 7, Tool_Colors::Yellow},
        {Colored_Indicator, 1, Tool_Colors::Green},
        {Colored_Indicator, 2, Tool_Colors::Blue},
        {Colored_Indicator, 3, Tool_Colors::Yellow},
        {Colored_Indicator, 7, Tool_Colors::Red},
    };
    Buttons button;
    Show(button, {10, 10, 80, 30});
    for (const auto& [flags, indicator, color] : cases) {
        button.flags = Indicator | flags;
        button.indicator = static_cast<Indicator_Color>(indicator);
        button.Adjust();
        EXPECT_EQ(Extent(color, {16, 17, 9, 16}), (Rect{19, 20, 3, 10})) << indicator;
    }
}

TEST_F(Buttons_And_Boxes, An_Outline_Button_Never_Gets_A_Face) {
    Buttons button;
    button.flags = Outline;
    Show(button, {10, 10, 80, 30});
    EXPECT_TRUE(Move(50, 25));
    button.state = true;
    button.Adjust();
    EXPECT_EQ(Drawn_Extent(), (Rect{11, 11, 79, 29}));
    EXPECT_EQ(At(50, 25), Ground);
}

TEST_F(Buttons_And_Boxes, A_Box_Repaints_Only_When_The_Hover_Changes_And_Keeps_To_Its_Clip) {
    Boxs box;
    box.flags = Keep_Faces | Inner_Frame;
    Show(box, {10, 10, 100, 60});
    EXPECT_EQ(At(15, 40), Tool_Colors::Black);
    EXPECT_TRUE(Move(50, 30));
    EXPECT_EQ(Extent(Lit), (Rect{19, 20, 83, 42}));
    Erase();
    EXPECT_TRUE(Press(51, 30));
    EXPECT_TRUE(Drawn_Extent().Empty());

    box.clip = {30, 0, 20, 35};
    box.name = "Title";
    box.Draw();
    EXPECT_EQ(Drawn_Extent(), (Rect{30, 10, 20, 26}));
}

struct Check_List : Panel {
    Check_List() {
        list.items = {"Zero", "One", "Two", "Three", "Four", "", "Never"};
        list.row_height = 20;
    }

    int64_t Click(int item) {
        const Rect place = list.Item_Rect(item);
        EXPECT_TRUE(Press(place.x + place.width / 2, place.y + place.height / 2));
        return list.Read();
    }

    std::string Marks() {
        std::string marks;
        for (int i = 0; i < list.Count(); ++i) marks += Count(Tool_Colors::Yellow, list.Square_Rect(i)) > 0 ? 'x' : '-';
        return marks;
    }

    CheckLists list;
};

TEST_F(Check_List, Items_Fill_The_Columns_From_The_Top) {
    Show(list, {10, 10, 310, 60});
    ASSERT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Item_Rect(0), (Rect{15, 40, 100, 20}));
    EXPECT_EQ(list.Item_Rect(3), (Rect{115, 20, 100, 20}));
    EXPECT_EQ(list.Item_Rect(4), (Rect{215, 40, 100, 20}));
    EXPECT_FALSE(Press(260, 30));
    EXPECT_EQ(list.Read(), CheckLists::No_Item);

    list.flags = Vertical | Rows_From_Bottom;
    list.Init();
    EXPECT_EQ(list.Item_Rect(4), (Rect{15, 15, 300, 20}));
}

TEST_F(Check_List, Clicks_Flip_Bits_Or_Choose_One_Item) {
    list.selection = 0b00101;
    Show(list, {10, 10, 310, 60});
    list.selection = Click(2);
    list.selection = Click(4);
    list.Adjust();
    EXPECT_EQ(Marks(), "x---x");

    list.flags = Exclusive;
    list.selection = Click(3);
    list.Adjust();
    list.selection = 7;
    list.Adjust();
    EXPECT_EQ(Marks(), "---x-");
}

TEST_F(Check_List, Only_The_First_64_Items_Have_A_Bit) {
    list.items.assign(66, "i");
    Show(list, {0, 0, 390, 290});
    EXPECT_EQ(Click(40), int64_t{1} << 40);
    EXPECT_EQ(Click(63), INT64_MIN);
    EXPECT_EQ(Click(64), 0);
}

TEST_F(Check_List, Hovering_Leaves_No_Trace_And_Unavailable_Items_Stay_Unlit) {
    list.selection = 1;
    list.available = {true, false};
    Show(list, {10, 10, 310, 60});
    const std::vector<Color> before = Pixels(list.rect);
    Click(0);
    EXPECT_NE(Pixels(list.rect), before);
    Click(2);
    EXPECT_EQ(Click(1), 0b11);
    EXPECT_TRUE(Pixels(list.rect) == before);

    list.flags = Outline;
    list.Draw();
    list.flags = None;
    list.Draw();
    EXPECT_TRUE(Pixels(list.rect) == before) << "the outline style leaves each square its own flags";
}

TEST_F(Check_List, An_Empty_First_Item_Is_Silent_But_No_List_Is_Reported) {
    list.items = {""};
    Show(list, {10, 10, 310, 60});
    EXPECT_EQ(Drawn_Extent(), (Rect{10, 10, 311, 61}));
    EXPECT_FALSE(Press(50, 40));
    EXPECT_EQ(list.Read(), CheckLists::No_Item);
    EXPECT_EQ(log.Text(), "");

    list.items.clear();
    list.name = "Order";
    list.Init();
    EXPECT_EQ(log.Text(), "Problems in CheckLists::Init()\ndevice->List is empty\ntype: CheckLists\n  name: Order\n");
    EXPECT_EQ(list.flags, Hidden | Disabled);
}

}  // namespace
}  // namespace pelm::test
