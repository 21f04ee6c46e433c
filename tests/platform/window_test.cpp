#include "platform/window.h"

#include <gmock/gmock.h>

#include <clocale>
#include <cstdlib>
#include <functional>

#include "platform/application.h"
#include "platform/message_box.h"
#include "platform/surface.h"
#include "support/user.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;

constexpr Color Ground = Rgb(1, 2, 3);
constexpr Color Ink = Rgb(200, 100, 50);

struct Recorder : Window {
    Recorder() : Window({.title = "Owner", .size = {8, 6}, .background = Ground, .accepts_files = true}) {}

    void On_Resize(Size size) override { events.push_back("width " + std::to_string(size.width)); }
    void On_Mouse(const Mouse_Event& event) override { steps.push_back(event.wheel_steps); }
    void On_Key(const Key_Event&) override { action(); }
    void On_Message(int message) override { events.push_back("message " + std::to_string(message)); }
    void On_Timer() override { action(); }
    void On_Files_Dropped(const std::vector<std::string>& paths) override { events = paths; }
    void On_Close() override { events.push_back("close"); }

    std::vector<std::string> events;
    std::vector<int> steps;
    std::function<void()> action;
};

struct Windows : testing::Test {
    /// The client area, a row a line: '.' for the background, '#' for ink, else the blue level as a digit.
    std::string Drawn() const {
        std::string text;
        for (int y = 0; y < 6; ++y, text += ' ') {
            for (int x = 0; x < 8; ++x) {
                const Color color = *surface.Color_At({x, y});
                text += color == Ground ? '.' : color == Ink ? '#' : static_cast<char>('0' + (color >> 16));
            }
        }
        return text;
    }

    std::unique_ptr<Application> application = Application::Start("test");
    Recorder window;
    Surface surface{&window};
};

TEST(Application, Fails_Without_A_Display_And_Leaves_Windows_Harmless) {
    setenv("QT_QPA_PLATFORM", "no-such-platform", 1);
    EXPECT_EQ(Application::Start("test"), nullptr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    Recorder window;
    window.Show();
    EXPECT_FALSE(window.Exists());
    EXPECT_FALSE(window.Run_Dialog(nullptr, "Go", "Quit"));
    EXPECT_FALSE(Font::Create("Arial", 16, false, false));
}

TEST(Application, Keeps_Numbers_In_The_C_Locale) {
    setenv("LC_ALL", "C.UTF-8", 1);
    const auto application = Application::Start("test");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    unsetenv("LC_ALL");
    std::setlocale(LC_ALL, "C");
}

TEST_F(Windows, The_Loop_Delivers_Posted_Messages_In_Order_And_Timer_Ticks_Until_Quit) {
    window.Post(7);
    Window_Post_Close(&window);
    window.Post(8);
    window.Show();
    int ticks = 0;
    window.action = [&] {
        if (++ticks == 3) Application_Quit(5);
    };
    window.Start_Timer(1);
    EXPECT_EQ(application->Run(), 5);
    EXPECT_THAT(window.events, ElementsAre("width 8", "message 7", "close", "message 8"));
    EXPECT_TRUE(window.Is_Visible()) << "closing is the handler's decision";

    Application_Quit(6);
    EXPECT_EQ(application->Run(), 6) << "a quit before the loop counts";
}

TEST_F(Windows, Pixels_Stay_Until_The_Size_Changes) {
    surface.Fill({0, 0, 8, 6}, Ink);
    window.Show();
    application->Deliver_Events();
    EXPECT_EQ(surface.Color_At({7, 5}), Ink);

    window.Set_Minimum_Size({20, 10});
    window.Resize({5, 30});
    application->Deliver_Events();
    EXPECT_EQ(surface.Client_Size(), (Size{20, 30}));
    EXPECT_EQ(window.events.back(), "width 20");
    EXPECT_EQ(surface.Color_At({0, 0}), Ground);
}

TEST_F(Windows, A_Window_May_Go_In_Its_Own_Handler_And_Its_Handle_Stays_Harmless) {
    auto doomed = std::make_unique<Recorder>();
    Surface stale(doomed.get());
    doomed->action = [&] { doomed.reset(); };
    doomed->Post(1);
    User_Types(doomed.get(), "a");
    application->Deliver_Events();

    stale.Fill({0, 0, 5, 5}, Ink);
    EXPECT_FALSE(stale.Release());
}

TEST_F(Windows, Fractions_Of_The_Wheel_Add_Up_To_Notches) {
    for (const int angle : {50, 50, 50, -270}) User_Turns_Wheel(&window, {1, 1}, angle);
    EXPECT_THAT(window.steps, ElementsAre(1, -2));
}

TEST_F(Windows, Only_Local_Files_Can_Be_Dropped) {
    EXPECT_FALSE(User_Drops(&window, {"http://example.org/a.dcm"}));
    EXPECT_TRUE(User_Drops(&window, {"file:///scans/a%20b.dcm", "http://example.org/a.dcm", "file:///c"}));
    application->Deliver_Events();
    EXPECT_THAT(window.events, ElementsAre("/scans/a b.dcm", "/c"));
}

TEST_F(Windows, Dialogs_Answer_By_Their_Buttons_And_Belong_To_Their_Owner) {
    for (const std::string button : {"Go on", "Quit", "(closed)"}) {
        Recorder dialog;
        std::string owner;
        User_Will_Answer(button, &owner);
        EXPECT_EQ(dialog.Run_Dialog(&window, "Go on", "Quit"), button == "Go on");
        EXPECT_EQ(owner, "Owner");
        EXPECT_THAT(dialog.events, ElementsAre("width 8"));
        EXPECT_FALSE(dialog.Is_Visible());
    }
    std::string owner;
    User_Will_Answer("Yes", &owner);
    EXPECT_TRUE(Message_Box_Ask(&window, "Question", "Really?"));
    EXPECT_EQ(owner, "Owner");
}

TEST_F(Windows, A_Dialog_Is_Cancelled_When_Its_Owner_Goes) {
    auto owner = std::make_unique<Recorder>();
    window.action = [&] { owner.reset(); };
    window.Start_Timer(1);
    EXPECT_FALSE(Message_Box_Ask(owner.get(), "Question", "Really?"));
}

TEST_F(Windows, Lines_Leave_Out_Their_End_And_Polygons_Keep_Their_Corners) {
    surface.Move_To({-3, 0});
    surface.Line_To({3, 0}, 0, Ink);
    surface.Move_To({0, 5});
    surface.Line_To({3, 2}, 1, Ink);
    const Point triangle[] = {{7, 1}, {7, 5}, {3, 5}};
    surface.Polygon(triangle, Ink);
    EXPECT_EQ(Drawn(), "###..... .......# ......## ..#..### .#..#### #..##### ");
}

TEST_F(Windows, Pictures_Are_Scaled_Clipped_And_Never_Read_Outside) {
    const Pixel pixels[] = {1, 2, 3, 4};
    const Picture_View picture = {pixels, {2, 2}};
    surface.Stretch(picture, {0, 0, 2, 2}, {-1, -1, 4, 4});
    surface.Copy(picture, {-1, 1, 4, 3}, {4, 0});
    surface.Copy({pixels, {3, 3}}, {0, 0, 3, 3}, {4, 1});
    surface.Set_Clip({2, 4, 4, 2});
    surface.Stretch(picture, {0, 0, 2, 2}, {4 - 1'000'000, 5 - 1'000'000, 2'000'000, 2'000'000});
    EXPECT_EQ(Drawn(), "122..34. 344..... 344..... ........ ..1122.. ..3344.. ");
}

TEST_F(Windows, Text_Is_Utf_8_Where_It_Is_Valid_And_Else_Latin_1) {
    const Font font = *Font::Create("Arial", 16, false, false);
    EXPECT_EQ(font.Text_Width("\xC3\xA9\xE9\xC3"), font.Text_Width("\xC3\xA9\xC3\xA9\xC3\x83"));
    EXPECT_EQ(Character_Size("\xE2\x82\xAC!"), 3U);
    EXPECT_EQ(Character_Size("\xE2\x82"), 1U);
}

}  // namespace
}  // namespace pelm::test
