#include "toolkit/sliders.h"

#include <cmath>

#include "panel.h"
#include "toolkit/valuators.h"

namespace pelm::test {
namespace {

using enum Tool_Flag;

struct Valuator : Panel {
    /// A track of 99 positions, so 101 values; the pointer at x reads entry x - 28.
    void Show_Range(float low, float high, Tool_Flag flags = None) {
        valuator.low = low;
        valuator.high = high;
        valuator.flags = flags;
        Show(valuator, {10, 10, 137, 30});
    }

    float Read_At(int x) {
        Drag(x, 25);
        return valuator.Read();
    }

    int Thumb_Left() { return Extent(Tool_Colors::Knob, {0, 25, 400, 1}).x - 1; }

    Valuators valuator;
};

TEST_F(Valuator, The_Pointer_Reads_The_Table_Of_Each_Scale) {
    Show_Range(0, 100);
    EXPECT_EQ(Read_At(0), 0);
    EXPECT_EQ(Read_At(29), 1);
    EXPECT_EQ(Read_At(78), 50);
    EXPECT_EQ(Read_At(390), 100);
    for (const Tool_Flag scale : {Log10_Scale, Natural_Log_Scale}) {
        Show_Range(0.1F, 1000, scale);
        EXPECT_NEAR(Read_At(78), 10, 1e-3);
        EXPECT_NEAR(Read_At(390), 1000, 1e-1);
        valuator.value = 10;
        valuator.Adjust();
        EXPECT_NEAR(Thumb_Left(), 13 + 50, 1);
        EXPECT_NEAR(valuator.Scroll(-25), 1000, 1e-1);
    }
}

TEST_F(Valuator, The_Wheel_Moves_By_A_Fiftieth_And_The_Value_Stays_In_Range) {
    valuator.value = 150;
    Show_Range(0, 100);
    EXPECT_EQ(Thumb_Left(), 13 + 99);
    EXPECT_EQ(valuator.Scroll(1), 98);
    valuator.Lock(Lock_Mode::Toggle);
    EXPECT_EQ(valuator.Scroll(1), 98);
    EXPECT_EQ(Read_At(40), 98);

    valuator.value = -5;
    Show_Range(100, 0, Reversed);
    EXPECT_EQ(valuator.Scroll(1), 2);
    EXPECT_EQ(Read_At(0), 100);
}

TEST_F(Valuator, Ranges_Without_A_Finite_Step_Rest_At_The_Low_End) {
    for (const auto& [low, high, scale] : {std::tuple{1.0F, 1.0F, None}, {0, 10, Log10_Scale}, {-5, 5, Log10_Scale}}) {
        valuator.value = NAN;
        Show_Range(low, high, scale);
        EXPECT_EQ(Thumb_Left(), 13);
        EXPECT_EQ(Read_At(100), low);
        EXPECT_TRUE(std::isfinite(valuator.Scroll(1)));
    }
    Erase();
    Show(valuator, {10, 10, 20, 30});
    EXPECT_EQ(Read_At(29), valuator.low);
    EXPECT_EQ(Drawn_Extent(), (Rect{10, 10, 21, 31}));
}

TEST_F(Valuator, Only_Drag_Mode_Follows_The_Pointer_Outside) {
    Show_Range(0, 100);
    EXPECT_FALSE(Move(100, 25));
    EXPECT_EQ(At(100, 25), Lit);
    EXPECT_TRUE(Drag(100, 25));
    EXPECT_FALSE(Drag(100, 200));
    EXPECT_EQ(At(100, 25), Grey);

    Show_Range(0, 100, Drag_Mode);
    EXPECT_FALSE(Drag(100, 25)) << "it began elsewhere";
    EXPECT_TRUE(Press(100, 25));
    EXPECT_TRUE(Drag(100, 200));
    EXPECT_FALSE(Move(100, 200));
    EXPECT_FALSE(Drag(100, 200));
}

TEST_F(Valuator, A_Moved_Thumb_Leaves_No_Trail) {
    for (const auto& [format, rings, flags] :
         {std::tuple{"", 0, None}, {"%.0f", 0, None}, {"%.0f", 2, None}, {"", 1, Vertical}}) {
        valuator = {};
        valuator.name = "Zoom";
        valuator.format = format;
        valuator.text_width = 40;
        valuator.frame_width = rings;
        valuator.flags = flags;
        valuator.high = 100;
        Show(valuator, flags == Vertical ? Rect{10, 10, 30, 200} : Rect{10, 10, 200, 30});
        const std::vector<Color> before = Pixels(valuator.rect);
        for (const int steps : {-20, -30, 50}) valuator.Scroll(steps);
        EXPECT_TRUE(Pixels(valuator.rect) == before) << format << rings;
    }
}

struct Slider : Panel {
    Slider() {
        bar.high = 300;
        bar.step = 16;
    }
    Sliders bar;
};

TEST_F(Slider, Arrows_And_The_Wheel_Step_Within_The_Range) {
    Show(bar, {10, 10, 200, 16});
    EXPECT_TRUE(Press(15, 18));
    EXPECT_EQ(bar.value, 0);
    Press(205, 18);
    EXPECT_EQ(bar.Read(), 16) << "on an arrow, the stored value";
    EXPECT_EQ(bar.Scroll(-2), 48);
    EXPECT_EQ(bar.Scroll(9), 0);

    bar.flags = Reversed | Vertical;
    std::swap(bar.low, bar.high);
    Show(bar, {10, 10, 16, 200});
    Press(18, 205);
    EXPECT_EQ(bar.value, 0);
    bar.value = 290;
    Press(18, 15);
    EXPECT_EQ(bar.value, 300);
}

TEST_F(Slider, The_Thumb_Comes_Under_The_Pointer) {
    bar.Place({10, 10, 200, 16});
    bar.Larg_Adjust(100, 400);
    Show(bar, {10, 10, 200, 16});
    ASSERT_EQ(bar.thumb_half, 19);
    for (const int x : {60, 110, 170}) {
        Drag(x, 18);
        bar.value = bar.Read();
        bar.Adjust();
        const Rect thumb = Extent(Tool_Colors::Knob, {27, 18, 166, 1});
        EXPECT_NEAR(thumb.x + thumb.width / 2, x, 1);
        EXPECT_EQ(thumb.width, 35);
    }
}

TEST_F(Slider, A_Bar_Too_Short_For_A_Track_Keeps_Its_Value) {
    bar.value = 70;
    Show(bar, {10, 10, 40, 16});
    Drag(30, 18);
    EXPECT_EQ(bar.Read(), 70);
}

}  // namespace
}  // namespace pelm::test
