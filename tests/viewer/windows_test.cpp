#include "images.h"
#include "platform/application.h"
#include "support/dicom_builder.h"
#include "support/temp_dir.h"
#include "support/user.h"
#include "viewer/windows/control_window.h"

namespace pelm::test {
namespace {

TEST(Console, Folds_At_Blanks_And_Carries_The_Markup_Over) {
    const auto fold = [](const std::string& line, int width) {
        return Fold_Line(line, width, [](std::string_view, bool) { return 1; });
    };
    EXPECT_THAT(
        fold(MARK_BOLD "the first line " MARK_BLUE "of it and the second", 22),
        ElementsAre(MARK_BOLD "the first line " MARK_BLUE "of it ", MARK_BOLD MARK_BLUE "      and the second"));
    EXPECT_THAT(fold(std::string(19, 'x') + "\u00E9\u00E9", 20),
                ElementsAre(std::string(19, 'x') + "\u00E9", "      \u00E9"));
    EXPECT_THAT(fold("no room for anything", 3), ElementsAre("no room for anything"));
    EXPECT_EQ(fold("aaaaaaa " + std::string(600, 'b'), 13).back().back(), 'b');
}

class Viewer_Windows : public testing::Test {
protected:
    /// Posted messages post others.
    void Settle() const {
        for (int round = 0; round < 5; ++round) application->Deliver_Events();
    }

    std::unique_ptr<Application> application = Application::Start("test");
    Message_Log log;
    Temp_Dir folder;
};

TEST_F(Viewer_Windows, Dropped_Files_Are_Loaded_Up_To_The_Limit) {
    Control_Window control;
    control.Show();
    const std::string url = "file://" + folder.Write("a", DICOM_Image(2, 1).pixel_words({1, 2}).File().content());
    ASSERT_TRUE(User_Drops(&control, std::vector(7, url)));
    Settle();
    EXPECT_EQ(log.Count("will not open more"), 1);
    EXPECT_EQ(log.Count("5 images in memory"), 1);
}

TEST_F(Viewer_Windows, The_Image_Window_Pans_And_Windows_With_The_Mouse) {
    Session session;
    session.Add({Row_Image<int16_t>({0, 500, 1000, 1500})});
    session.Finish_Loading(nullptr);
    session.Set_Zoom(4);
    Panel control({});
    Image_Window window(session, control, {500, 525});
    session.on_change = [&] { window.Redraw(); };
    window.Show();
    Settle();
    const auto drag = [&](Mouse_Button button, Point from, Point to) {
        User_Presses(&window, from, button);
        User_Moves(&window, to, button);
        User_Releases(&window, to, button);
    };
    const auto shown = [&] { return Surface(&window).Color_At({400, 250}); };
    EXPECT_EQ(shown(), Rgb(170, 170, 170));

    drag(Mouse_Button::Left, {100, 300}, {400, 300});
    EXPECT_EQ(shown(), Rgb(85, 85, 85));
    drag(Mouse_Button::Left, {250, 492}, {900, 100});  // the scroll bar, to its end
    EXPECT_EQ(shown(), Rgb(255, 255, 255));
    drag(Mouse_Button::Right, {400, 300}, {100, 350});
    EXPECT_NEAR(session.Grey_Window().Width(), 1200, 0.01);
    EXPECT_NEAR(session.Grey_Window().Centre(), 800, 0.01);
}

TEST_F(Viewer_Windows, The_Raw_Window_Takes_Only_A_Layout_That_Fits) {
    std::vector<std::optional<Raw_Layout>> answers;
    Raw_Window window([&](const auto& layout) { answers.push_back(layout); });
    window.Ask("file", 2 * 16 * 16);
    User_Types(&window, "3x2");
    User_Strikes(&window, {"Return", "\r"});
    EXPECT_THAT(answers, IsEmpty());

    User_Strikes(&window, {"Tab", "\t"});
    User_Copies("4\n");
    User_Strikes(&window, {"Ctrl+V", ""});
    User_Strikes(&window, {"Backspace", "\b"});
    User_Strikes(&window, {"Num+8", "8"});
    User_Strikes(&window, {"Return", "\r"});
    EXPECT_THAT(answers, ElementsAre(Raw_Layout{32, 8}));

    window.Ask("next", 100);
    User_Strikes(&window, {"Escape", "\x1B"});
    Settle();
    EXPECT_THAT(answers, ElementsAre(testing::_, std::nullopt));
}

}  // namespace
}  // namespace pelm::test
