#include "panel.h"
#include "support/temp_dir.h"
#include "toolkit/boxs.h"

namespace pelm::test {
namespace {

using enum Tool_Flag;
using testing::ElementsAre;
using Drawing = Panel;

TEST_F(Drawing, Y_Points_Up_And_Fills_And_Clips_Cover_The_Same_Pixels) {
    const Y_Bracket bracket(&window);
    Y_Color = Lit;
    Y_Fill_Rect(14, 20, 10, 23);
    EXPECT_EQ(Extent(Lit), (Rect{10, 21, 4, 3}));
    EXPECT_EQ(Y_Current_Surface().Color_At({10, 299 - 21}), Lit);

    Y_Color = Grey;
    Y_Clip_Rect(10, 20, 4, 3);
    Y_Fill_Rect(0, 0, 100, 100);
    EXPECT_EQ(Extent(Grey), (Rect{10, 21, 4, 3}));
}

TEST_F(Drawing, The_Pointer_Is_Kept_In_Screen_Pixels) {
    Move(30, 40);
    Y_Move_Cursor_Pos(5, 7);
    const Y_Bracket bracket(&window);
    EXPECT_EQ(Y_Get_Cursor_Pos(), (Point{35, 33}));
    Y_Set_Cursor_Pos(9, 9);
    Y_Set_Cursor_Pos(0, 0);
    EXPECT_EQ(Y_Get_Cursor_Pos(), (Point{35, 33})) << "the real pointer, not the corner";
}

TEST_F(Drawing, Full_And_Zero_Weights_Blend_Exactly) {
    const Pixel pixels[] = {0, 0, 0, 0xFFFF8001, 0x00FF8001, 0x80FF0000};
    const Y_Bracket bracket(&window);
    draw_image({pixels, {3, 2}}, {5, 5}, {0, 0, 3, 1}, Rgb(0, 200, 255));
    EXPECT_THAT(Pixels({5, 5, 3, 1}), ElementsAre(Rgb(255, 128, 1), Rgb(0, 200, 255), Rgb(128, 99, 127)));
    draw_image({pixels, {3, 2}}, {5, 5}, {1, 0, 1, 2});
    EXPECT_THAT(Pixels({5, 5, 1, 2}), ElementsAre(Rgb(255, 128, 1), 0));
}

TEST_F(Drawing, Fonts_Follow_Their_Description) {
    EXPECT_TRUE(Y_Create_Font(&window, "", "", "", 0).Is_Stock());
    const Font small = Y_Create_Font(&window, "", "Bold", "it", 10);
    EXPECT_EQ(std::tuple(small.Face(), small.Height(), small.Bold(), small.Italic()),
              std::tuple("Arial", 13, false, false));
    const Font large = Y_Create_Font(&window, "Courier", "bold", "o", -5);
    EXPECT_EQ(std::tuple(large.Face(), large.Height(), large.Bold(), large.Italic()),
              std::tuple("Courier", 16, true, true));

    EXPECT_EQ(Y_Text_Width(small, "a\tb"), small.Text_Width("a b") + 3 * small.Average_Width());
    EXPECT_EQ(Y_Tabbed_Width(small, "a\t\tb"), 8 * small.Average_Width() + small.Text_Width("b"));

    for (int i = 0; i < 2; ++i) EXPECT_TRUE(Y_Create_Font(&window, "", "", "", 60000).Is_Stock());
    EXPECT_EQ(log.Count("Unable to allocate font:(name:Arial height:-80000 weight:0 )"), 1);
}

TEST_F(Drawing, Failures_Are_Traced_And_The_Lock_Is_Always_Left) {
    Y_setup(nullptr, nullptr, "Me");
    Y_Fill_Rect(0, 0, 9, 9);
    Y_release();
    Y_GetDC(&window, "First");
    const Surface* second = Y_GetDC(&window);
    Y_ReleaseDC(&window, nullptr);
    Y_ReleaseDC(&window, second);
    EXPECT_EQ(log.Text(),
              "Y_setup(Me) GetDC failed\nY_release() Failed!\nY_GetDC(---) DC not released! (prev=First)\n"
              "Y_ReleaseDC() wrong DC!\nY_ReleaseDC() wrong DC!\nY_ReleaseDC() Failed!\n");
    EXPECT_EQ(Y_Lock->Depth(), 0);
}

TEST_F(Drawing, Misuse_Is_Reported_Once_And_The_Widget_Still_Draws) {
    Boxs box;
    box.Place({10, 10, 40, 20});
    box.window = &window;
    box.Draw();
    box.Draw();
    EXPECT_EQ(log.Text(), "Tools: WARNING ! \n   you must call *_Init() first\n   type: Box::Draw   name: no name\n\n");
    EXPECT_EQ(Drawn_Extent(), (Rect{10, 10, 41, 21}));

    Boxs named;
    named.Place({10, 10, 40, 20});
    named.Set_Name("Box %d", 2);
    named.Read();
    named.Init();
    EXPECT_EQ(log.Count("bad data in device's structure"), 1);
    EXPECT_EQ(log.Count("you must provide a window"), 1);
    EXPECT_EQ(log.Count("type: Boxs::Init   name: Box 2"), 1);
}

struct Parts : Panel {
    Parts() {
        tool.window = &window;
        tool.color = Tool_Colors::Face;
        tool.Place({10, 10, 40, 30});
    }
    Tools tool;
};

TEST_F(Parts, Bevels_Have_Their_Shades_And_Clamp_Them) {
    const auto greys = [](auto... levels) { return std::vector<Color>{Grey_Level(levels)...}; };
    tool.Cadre(None, Bevel::Raised, 3, 10, 50, 10, 40);
    EXPECT_EQ(Pixels({10, 25, 4, 1}), greys(0, 250, 224, 198));
    EXPECT_EQ(Pixels({47, 25, 4, 1}), greys(142, 116, 90, 0));
    tool.Cadre(None, Bevel::Sunken, 3, 10, 50, 10, 40);
    EXPECT_EQ(Pixels({30, 37, 1, 4}), greys(52, 78, 104, 0));
    EXPECT_EQ(Pixels({30, 10, 1, 4}), greys(0, 196, 222, 248));
    EXPECT_EQ(Extent(Ground, {10, 10, 41, 31}), (Rect{14, 14, 33, 23})) << "no gap at a corner";

    tool.color = {250, 10, 100};
    tool.Cadre(No_Border, Bevel::Raised, 1, 100, 150, 10, 40);
    EXPECT_THAT(Pixels({100, 25, 2, 1}), ElementsAre(Ground, Rgb(255, 90, 180)));
    EXPECT_EQ(At(149, 25), Rgb(170, 0, 20));
}

TEST_F(Parts, Both_Forms_Of_A_Face_Cover_The_Inside_Of_The_Frame) {
    tool.Fill_Select(true, nullptr, None, 4, 10, 50, 10, 40);
    EXPECT_EQ(Extent(Lit), (Rect{14, 14, 33, 23}));
    Erase();
    tool.Fill_Select(true, tool.Shaded_Face({120, 300, -20}), None, 4, 10, 50, 10, 40);
    EXPECT_EQ(Drawn_Extent(), (Rect{14, 14, 33, 23}));
    EXPECT_EQ(At(14, 36), Rgb(28, 163, 0));
    EXPECT_EQ(At(46, 14), Rgb(212, 255, 92));

    ASSERT_TRUE(tool.Set_Face(0x0000FF));
    tool.width = 300;
    tool.Fill_Select(false, tool.normal_face, None, 4, 10, 310, 10, 40);
    EXPECT_EQ(At(200, 20), Grey) << "a face of another size is not used";
}

TEST_F(Parts, Labels_Are_Aligned_Clipped_And_Show_Their_Ampersands) {
    const Font font = Y_Create_Font(&window, "", "bold", "", 12);
    const auto drawn = [&](const std::string& text, Tool_Flag options) {
        Erase();
        tool.Text(font, text, options, {100, 100, 200, 100}, 3);
        return Drawn_Extent();
    };
    const Rect centred = drawn("H", None), first = drawn("H", Align_Left | Align_Top);
    const Rect last = drawn("H", Align_Right | Align_Bottom), upright = drawn("HHH", Vertical);
    EXPECT_NEAR(centred.x + centred.width / 2, 200, 2);
    EXPECT_NEAR(centred.y + centred.height / 2, 150, 3);
    EXPECT_NEAR(first.x, 107, 1);
    EXPECT_NEAR(first.y + first.height, 194, 3);
    EXPECT_NEAR(last.x + last.width, 293, 1);
    EXPECT_NEAR(last.y, 108, 2);
    EXPECT_EQ(upright.width, centred.width);
    EXPECT_EQ(upright.height, centred.height + 2 * font.Line_Height());

    EXPECT_LE(drawn(std::string(60, 'M'), None).width, 188);
    EXPECT_GT(drawn("&" + std::string(200, ' '), Align_Left).width, 5);
}

TEST_F(Parts, Arrows_Point_Outwards_From_Their_Ends) {
    const std::tuple<Arrow_Kind, Rect, Rect, Point> cases[] = {
        {Arrow_Kind::Left, {10, 10, 100, 20}, {13, 15, 14, 11}, {13, 20}},
        {Arrow_Kind::Right, {10, 10, 100, 20}, {94, 15, 14, 11}, {107, 20}},
        {Arrow_Kind::Down, {10, 10, 20, 100}, {15, 13, 11, 14}, {20, 13}},
        {Arrow_Kind::Up, {10, 10, 20, 100}, {15, 94, 11, 14}, {20, 107}},
    };
    for (const auto& [kind, box, extent, tip] : cases) {
        Erase();
        tool.Arrow(kind, 4, 4, box);
        tool.Arrow(kind, 3, 16, box);
        EXPECT_EQ(Drawn_Extent(), extent);
        EXPECT_NE(At(tip.x, tip.y), Ground);
    }
}

TEST_F(Parts, A_Picture_Is_Reduced_Into_The_Middle_Of_A_Face) {
    const Temp_Dir folder;
    std::string targa(18, '\0');
    targa[12] = 80, targa[14] = 20, targa[16] = 24;
    for (int i = 0; i < 80 * 20; ++i) targa += i % 2 ? "\x10\x20\x30" : "\x30\x40\x50";
    folder.Write("face.tga", targa);

    tool.flags = Keep_Faces;
    const Tools_Face face = tool.Picture_Face(folder.Path(), "face.tga", {1, 2, 3});
    ASSERT_TRUE(face);
    EXPECT_EQ(std::count(face->begin() + 10 * 40, face->begin() + 20 * 40, 0xFF403020), 400);
    EXPECT_EQ(std::count(face->begin(), face->end(), 0x010203U), 800);
    EXPECT_FALSE(tool.Picture_Face(folder.Path(), "none.tga", {}));
}

}  // namespace
}  // namespace pelm::test
