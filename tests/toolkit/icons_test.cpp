#include "toolkit/icons.h"

#include "foundation/program.h"
#include "panel.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

std::string Targa(char width, char height, char depth, const std::string& pixels) {
    return std::string(12, '\0') + width + '\0' + height + '\0' + depth + '\0' + pixels;
}

struct Icons : Panel {
    ~Icons() override { Icon_Cleanup(); }

    Temp_Dir folder;
    Scoped<std::string> installation{Inst_Path, folder.Path()};
};

TEST_F(Icons, Pure_Blue_Shows_The_Widgets_Colour_And_The_Widget_Clips_The_Icon) {
    folder.Write("Icons/a.tga", Targa(2, 2, 24, "\xFF\0\0\1\2\3\0\0\0\7\7\7"s));
    Tools widget;
    widget.window = &window;
    widget.color = Tool_Colors::Highlight;
    widget.Place({10, 10, 20, 20});

    const Y_Bracket bracket(&window);
    Icon_Draw_Image(widget, 15, 15, "test", "a.tga");
    EXPECT_THAT(Pixels({15, 15, 2, 2}), ElementsAre(Lit, Rgb(3, 2, 1), 0, Grey_Level(7)));
    Icon_Draw_Image(widget, 29, 15, "test", "a.tga");
    EXPECT_EQ(Drawn_Extent(), (Rect{15, 15, 15, 2}));
    Icon_Draw_Frame(widget, 15, 15, "a.tga");
    EXPECT_EQ(Extent(Tool_Colors::White), (Rect{14, 15, 3, 3}));
    EXPECT_EQ(Y_Lock->Depth(), 1);
}

TEST_F(Icons, An_Igb_Icon_Has_Its_Weight_Inverted) {
    folder.Write("Icons/a.igb", "x:1 y:1 type:rgba\f\x10\1\2\3");
    const Icon_Entry* icon = Icon_Read(nullptr, "a.igb");
    ASSERT_TRUE(icon);
    EXPECT_THAT(icon->pixels, ElementsAre(0xEF030201));
    EXPECT_THAT(icon->pixels_swapped, ElementsAre(0xEF010203));
}

TEST_F(Icons, Damaged_Files_Are_Refused_And_Not_Tried_Again) {
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"short.tga", Targa(2, 2, 24, "12345678901"), "End of File"},
        {"empty.tga", Targa(0, 2, 24, ""), "has no pixels"},
        {"deep.tga", Targa(1, 1, 32, "1234"), "should be RGB"},
        {"grey.igb", "x:1 y:1 type:byte\f1", "should be RGBA"},
    };
    for (const auto& [name, content, message] : cases) {
        folder.Write("Icons/"s + name, content);
        EXPECT_FALSE(Icon_Read(nullptr, name));
        EXPECT_EQ(log.Count(message), 1) << log.Text();
        log.Clear();
        EXPECT_FALSE(Icon_Read(nullptr, name));
        EXPECT_EQ(log.Text(), "");
    }
}

TEST_F(Icons, The_Cache_Holds_255_Names_And_Only_The_First_Missing_Igb_File_Warns) {
    folder.Write("Icons/a.tga", Targa(1, 1, 24, "123"));
    folder.Write("Icons/b.tga", Targa(1, 1, 24, "123"));
    for (int i = 0; i < 254; ++i) Icon_Read(nullptr, std::to_string(i));
    EXPECT_EQ(log.Count("WARNING: Unable to open"), 1);
    EXPECT_TRUE(Icon_Read(nullptr, "a.tga"));
    EXPECT_FALSE(Icon_Read(nullptr, "b.tga"));
}

TEST(Toolkit, Names_Its_Version_Unless_Another_Is_Required) {
    EXPECT_EQ(Pelm_Tools_Version("21.7"), "Pelmarinth_Tools (Static) 21.7 (rev-c)");
    EXPECT_EQ(Pelm_Tools_Version("21.8"), std::nullopt);
}

}  // namespace
}  // namespace pelm::test
