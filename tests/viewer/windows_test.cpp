#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <future>
#include <limits>
#include <thread>

#include "image/header_copy.h"
#include "image/reader.h"
#include "images.h"
#include "platform/application.h"
#include "support/dicom_builder.h"
#include "support/no_threads.h"
#include "support/scoped.h"
#include "support/temp_dir.h"
#include "support/user.h"
#include "viewer/windows/control_window.h"
#include "viewer/windows/theme.h"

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
    const std::string wide = "\U00020BB7";  // starts with the byte of the normal font
    EXPECT_THAT(fold(MARK_BOLD + std::string(19, 'x') + wide + wide, 20),
                ElementsAre(MARK_BOLD + std::string(19, 'x') + wide, MARK_BOLD "      " + wide));
    EXPECT_THAT(fold("no room for anything", 3), ElementsAre("no room for anything"));
    EXPECT_EQ(fold("aaaaaaa " + std::string(600, 'b'), 13).back().back(), 'b');
}

/// The relative luminance of a colour on screen.
double Luminance(Color colour) {
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour & 0xFF) + 0.7152 * linear(colour >> 8 & 0xFF) + 0.0722 * linear(colour >> 16 & 0xFF);
}

double Contrast(Color a, Color b) {
    const double first = Luminance(a), second = Luminance(b);
    const auto [dark, light] = std::minmax(first, second);
    return (light + 0.05) / (dark + 0.05);
}

TEST(Console, Every_Markup_Colour_Reads_On_The_Ground) {
    for (size_t index = 0; index < Theme::Console_Markup.size(); ++index) {
        EXPECT_GE(Contrast(Theme::Console_Markup[index], Theme::Console.Packed()), 4.5) << "markup byte " << index + 1;
    }
    // Yellow and white as they were, and each colour its own.
    EXPECT_EQ(*Markup_Colour(Theme::Console_Markup, Message_Markup::Yellow), Tool_Colors::Yellow);
    EXPECT_EQ(*Markup_Colour(Theme::Console_Markup, Message_Markup::White), Tool_Colors::White);
    std::vector<Color> colours(Theme::Console_Markup.begin(), Theme::Console_Markup.end());
    std::ranges::sort(colours);
    EXPECT_EQ(std::ranges::adjacent_find(colours), colours.end());
}

TEST(Theme, Every_Text_Reads_On_Its_Ground) {
    using namespace Theme;
    const struct {
        const char* name;
        Color text;
        Color ground;
    } pairs[] = {
        {"a label", Text, Background.Packed()},
        {"a label in a group", Text, Group.Packed()},
        {"a button", Text, Button.Packed()},
        {"a button under the pointer", Text, Theme::Hover.Packed()},
        {"a value", Text, Track.Packed()},
        {"a disabled button, and the progress of a load", Dim_Text, Group.Packed()},
        {"a disabled label", Dim_Text, Background.Packed()},
        {"a pressed button", Tool_Colors::White, Accent.Packed()},
        {"a pressed button under the pointer", Tool_Colors::White, (Accent - 20).Packed()},
        {"a group's title", (Accent - 30).Packed(), Group.Packed()},
        {"an error", Error_Text, Background.Packed()},
    };
    for (const auto& [name, text, ground] : pairs) EXPECT_GE(Contrast(text, ground), 4.5) << name;
}

class Viewer_Windows : public testing::Test {
protected:
    /// Posted messages post others.
    void Settle() const {
        for (int round = 0; round < 5; ++round) application->Deliver_Events();
    }

    /// Until the control window has read all its files, and shown them.
    void Settle(const Control_Window& control) const {
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Settle();
        } while (control.Is_Reading());
        Settle();
    }

    std::unique_ptr<Application> application = Application::Start("test");
    Message_Log log;
    Temp_Dir folder;
};

TEST_F(Viewer_Windows, Dropped_Files_Are_Loaded_Up_To_The_Limit) {
    Control_Window control;
    control.Show();
    const std::string url = "file://" + folder.Write("a", DICOM_Image(2, 1).pixel_words({1, 2}).File().content());
    std::vector<std::string> urls(5, url);
    for (const char* name : {"b.dcm", "c.dcm"}) urls.push_back("file://" + folder.Write(name, "x"));
    ASSERT_TRUE(User_Drops(&control, urls));
    Settle(control);
    EXPECT_EQ(log.Count("will not open more"), 1);
    EXPECT_EQ(log.Count("2 files not opened: b.dcm, c.dcm"), 1) << log.Text();
    EXPECT_EQ(log.Count("5 images in memory"), 1);
}

/// Holds a read in the split of its frames until the test lets it go.
struct Held_Read {
    static bool Hold(Window_Handle, Image_Header&, const Image_Header&) {
        if (!entered.exchange(true)) reached.set_value();
        return let_go.wait_for(std::chrono::minutes(1)) == std::future_status::ready;
    }
    static inline std::atomic<bool> entered = false;
    static inline std::promise<void> reached, released;
    static inline std::shared_future<void> let_go = released.get_future().share();
};

TEST_F(Viewer_Windows, The_Console_And_The_Progress_Are_Drawn_While_A_File_Loads) {
    Control_Window control;
    control.Resize({460, 702});
    control.Show();
    const Sink_Installation sink(control);
    Settle();
    const Rect console = {30, 456, 400, 222}, progress = {200, 432, 230, 16};
    // What the console and its title show, in pixels of other colours than their ground.
    const auto marks = [&](Rect area, Color ground) {
        int count = 0;
        for (int y = area.y; y < area.y + area.height; ++y) {
            for (int x = area.x; x < area.x + area.width; ++x) count += Surface(&control).Color_At({x, y}) != ground;
        }
        return count;
    };
    const Color console_ground = Theme::Console.Packed(), title_ground = Theme::Group.Packed();
    EXPECT_EQ(marks(console, console_ground), 0);
    EXPECT_EQ(marks(progress, title_ground), 0);

    const Scoped hook(Image_Copy_Hook, Held_Read::Hold);
    control.Open_Files({folder.Write("held", DICOM_Image(2, 1, 3).pixel_words({1, 2, 3, 4, 5, 6}).File().content())});
    ASSERT_EQ(Held_Read::reached.get_future().wait_for(std::chrono::minutes(1)), std::future_status::ready);
    EXPECT_TRUE(control.Is_Reading());
    Settle();
    EXPECT_GT(marks(console, console_ground), 0) << "the file's heading";
    EXPECT_GT(marks(progress, title_ground), 0) << "Loading";

    Held_Read::released.set_value();
    Settle(control);
    EXPECT_EQ(marks(progress, title_ground), 0);
    EXPECT_EQ(log.Count("images in memory"), 0) << "the sink took the messages";
}

TEST_F(Viewer_Windows, A_Read_Asked_To_Stop_Ends_Without_A_Result) {
    // A read that would go on for a minute, as a long file does, but looks for the request between its frames.
    const auto started = std::chrono::steady_clock::now();
    bool done = false;
    {
        Background_Read reader;
        reader.Start(
            [] {
                const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!Load_Stopping() && std::chrono::steady_clock::now() < end) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                return File_Read{Read_Outcome::Loaded, {Row_Image<int16_t>({1, 2})}};
            },
            [&](File_Read) { done = true; });
        EXPECT_TRUE(reader.Busy());
        reader.Stop();
        EXPECT_FALSE(reader.Busy());
        Settle();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_FALSE(done) << "its result is dropped";
    EXPECT_FALSE(Load_Stopping()) << "the next load may run";
}

TEST_F(Viewer_Windows, Reads_On_The_Calling_Thread_Where_No_Thread_Can_Be_Made) {
    const Scoped style(testing::FLAGS_gtest_death_test_style, "threadsafe");  // a process of its own
    const auto read = [&] {
        Control_Window control;
        control.Show();
        Settle();
        Forbid_New_Threads();
        control.Open_Files({folder.Write("a", DICOM_Image(2, 1).pixel_words({1, 2}).File().content())});
        Settle(control);
        std::_Exit(log.Count("1 image in memory") == 1 ? 0 : 3);
    };
    EXPECT_EXIT(read(), testing::ExitedWithCode(0), "");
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
    EXPECT_NEAR(session.Grey_Window().Width(), 1500 * std::exp(-2), 0.01);
    EXPECT_NEAR(session.Grey_Window().Centre(), 1000, 0.01);
}

TEST_F(Viewer_Windows, One_Right_Drag_Across_The_Image_Narrows_The_Whole_Range_Of_A_CT_To_A_Soft_Tissue_Window) {
    Session session;
    session.Add({Row_Image<int16_t>({-1024, 0, 40, 1039})});
    session.Finish_Loading(nullptr);
    Panel control({});
    Image_Window window(session, control, {700, 500});
    window.Show();
    Settle();
    ASSERT_EQ(session.Grey_Window().Width(), 2063);
    // In small moves, as a hand makes them: the width follows the length of the drag, not the number of moves.
    const auto drag = [&](int from, int to) {
        User_Presses(&window, {from, 200}, Mouse_Button::Right);
        for (int x = from; x != to; x += to > from ? 5 : -5) User_Moves(&window, {x, 200}, Mouse_Button::Right);
        User_Moves(&window, {to, 200}, Mouse_Button::Right);
        User_Releases(&window, {to, 200}, Mouse_Button::Right);
    };
    drag(650, 50);
    EXPECT_LT(session.Grey_Window().Width(), 80);
    EXPECT_GT(session.Grey_Window().Width(), 20);
    drag(50, 650);
    EXPECT_NEAR(session.Grey_Window().Width(), 2063, 0.01) << "and back";
}

TEST_F(Viewer_Windows, Ctrl_And_The_Wheel_Zoom_About_The_Pointer) {
    Session session;
    session.Add({Row_Image(std::vector<int16_t>(64))});
    session.Finish_Loading(nullptr);
    Panel control({});
    Image_Window window(session, control, {500, 525});
    session.on_change = [&] { window.Redraw(); };
    window.Show();
    Settle();
    // Where the pointer lies across the image, in columns, and how many columns a device pixel covers.
    const auto across = [&](Point pointer) {
        const Rect target = Placement(*session.Image(), session.Current_View(), {500, 500}).target;
        return std::pair((pointer.x + 0.5 - target.x) * 64 / target.width, 64.0 / target.width);
    };
    for (const auto& [pointer, notches] : {std::pair(Point{70, 250}, 1), {{430, 250}, 4}, {{250, 250}, -2}}) {
        const auto [before, pixel] = across(pointer);
        const double zoom = session.Current_View().zoom;
        User_Turns_Wheel(&window, pointer, notches * 120, true);
        EXPECT_EQ(session.Current_View().zoom > zoom, notches > 0);
        EXPECT_NEAR(across(pointer).first, before, pixel) << pointer.x << ' ' << notches;
    }
}

TEST_F(Viewer_Windows, A_Thin_Line_Shows_In_A_Reduced_Image_And_Follows_The_Grey_Window) {
    std::vector<int16_t> row(2000);
    row[1000] = 100;
    Image_Header ima = Row_Image(row);
    ima.g4.pixel_aspect = 100;
    Session session;
    session.Add({ima});
    session.Finish_Loading(nullptr);
    Panel control({});
    Image_Window window(session, control, {500, 525});
    window.Redraw();
    EXPECT_EQ(Surface(&window).Color_At({250, 250}), Rgb(64, 64, 64));
    session.Set_Grey_Window(Grey_Range{0, 200});
    window.Redraw();
    EXPECT_EQ(Surface(&window).Color_At({250, 250}), Rgb(32, 32, 32));
}

/// A record of one column or one row, with that number wherever the viewer reads one.
Image_Header Hostile_Image(float number, bool upright) {
    using Whole = std::numeric_limits<int32_t>;
    std::vector<int32_t> samples(UINT16_MAX, Whole::max());
    samples[0] = Whole::min() + 1;
    Image_Header ima = Row_Image(samples, Pixel_Type::Int32);
    if (upright) std::swap(ima.x, ima.y);
    Image_Group_Study& g1 = ima.g1;
    g1.spacing = g1.voxel_size = g1.position = g1.direction_h = g1.direction_v = {number, 1, number};
    g1.position_d = g1.frame_time = ima.g4.pixel_aspect = ima.g2.slope = ima.g2.intercept = number;
    g1.orient_matrix[0][0] = g1.orient_matrix[3][3] = number;
    Pelm_Date_Set(g1.study_date, Whole::max(), Whole::max(), Whole::min());
    Pelm_Time_Set_Float(g1.study_time, Whole::max(), Whole::min(), number);
    ima.g2.window_center = ima.g2.window_width = upright ? Whole::max() : Whole::min();
    ima.g2.pix_units = ima.g3.write().patient_ID = std::string(100'000, '\xC3');
    ima.image_flags = Image_Flag::Direction_H_Given;
    return ima;
}

TEST_F(Viewer_Windows, Hostile_Records_Are_Sorted_Shown_And_Read_Out) {
    Session session;
    for (const float number : {NAN, INFINITY, -3e38F, 3e38F, Unset, 1e-38F, 1e-45F, 0.0F}) {
        for (const bool upright : {false, true}) session.Add({Hostile_Image(number, upright)});
    }
    session.Finish_Loading(nullptr);
    Panel control({});
    Image_Window window(session, control, {480, 480});
    for (int slot = 0; slot < static_cast<int>(session.Count()); ++slot) {
        session.Go_To(slot);
        session.Set_Zoom(slot % 3 == 0 ? Most_Zoom : Least_Zoom);
        session.Nudge_Grey_Window(1.1, -0.1);
        User_Moves(&window, {239, 227});
        EXPECT_TRUE(std::isfinite(session.Grey_Window().Width())) << slot;
        EXPECT_THAT(Pixel_Position_Text(*session.Image(), {0, 0}), Not(testing::ContainsRegex("nan|inf"))) << slot;
        for (int page = 0; page < Overlay_Page_Count; ++page) {
            EXPECT_NE(Overlay_Text(*session.Image(), static_cast<Overlay_Page>(page))[0].title, "");
        }
    }
}

TEST_F(Viewer_Windows, The_Grey_Limits_Can_Be_Set_For_Values_Beyond_Single_Precision) {
    for (const auto& [slope, intercept] : {std::pair(3e38, 0.0), std::pair(1.0, 1e12)}) {
        DICOM_Builder file = DICOM_Image(2, 1);
        file.numbers(0x00281052, VR::DS, {intercept}).numbers(0x00281053, VR::DS, {slope}).pixel_words({0, 100});
        Control_Window control;
        control.Resize({460, 702});
        control.Show();
        control.Open_Files({folder.Write("a", file.File().content())});
        Settle(control);
        const Point upper_limit = {165, 312}, colour_bar = {200, 338};
        EXPECT_NE(Surface(&control).Color_At(colour_bar), Rgb(255, 255, 255)) << slope;
        User_Presses(&control, upper_limit);
        User_Releases(&control, upper_limit);
        Settle();
        EXPECT_EQ(Surface(&control).Color_At(colour_bar), Rgb(255, 255, 255)) << slope;
        EXPECT_NE(Surface(&control).Color_At({130, colour_bar.y}), Rgb(255, 255, 255)) << slope;
    }
}

TEST_F(Viewer_Windows, An_Image_Of_One_Value_Shows_Mid_Grey_And_Its_Window_Still_Moves) {
    Control_Window control;
    control.Resize({460, 702});
    control.Show();
    control.Open_Files({folder.Write("a", DICOM_Image(2, 1).pixel_words({700, 700}).File().content())});
    Settle(control);
    const Point upper_limit = {165, 312}, colour_bar = {200, 338};
    const auto before = Surface(&control).Color_At(colour_bar);
    EXPECT_NE(before, Rgb(0, 0, 0));
    EXPECT_NE(before, Rgb(255, 255, 255));
    User_Presses(&control, upper_limit);
    User_Releases(&control, upper_limit);
    Settle();
    EXPECT_EQ(Surface(&control).Color_At(colour_bar), Rgb(255, 255, 255));
}

TEST(Screen_Plan, Both_Windows_Fit_Side_By_Side_At_Every_Scale) {
    // Screens as the windows see them: 1280 x 720, 1366 x 768, 1600 x 1000 and 2560 x 1440 from a scale of 1 to 2,
    // and one with a panel.
    std::vector<Rect> screens = {{0, 27, 1366, 741}};
    for (const Size screen : {Size{1280, 720}, Size{1366, 768}, Size{1600, 1000}, Size{2560, 1440}}) {
        for (const double scale : {1.0, 1.25, 1.5, 2.0}) {
            screens.push_back({0, 0, static_cast<int>(screen.width / scale), static_cast<int>(screen.height / scale)});
        }
    }
    for (const Rect& screen : screens) {
        SCOPED_TRACE(testing::Message() << screen.width << 'x' << screen.height);
        const auto [control, image] = Plan_Screen(screen);
        for (const Rect& window : {control, image}) {
            EXPECT_GE(window.x, screen.x);
            EXPECT_GE(window.y, screen.y);
            EXPECT_LE(window.x + window.width, screen.x + screen.width);
            EXPECT_LE(window.y + window.height + 30, screen.y + screen.height) << "with room for a title bar";
            EXPECT_GE(window.height, screen.height * 8 / 10) << "the screen's height";
        }
        EXPECT_LE(control.x + control.width, image.x) << "no overlap";
        EXPECT_GE(image.width, Image_Window::Least_Size.width);
        EXPECT_GE(image.width + control.width, screen.width * 7 / 10) << "the screen's width";
    }
}

TEST_F(Viewer_Windows, The_Console_Keeps_Its_Room_Below_The_Controls_In_A_Short_Window) {
    constexpr Color Console_Ground = Theme::Console.Packed();
    Control_Window control;
    control.Show();
    for (const int width : {300, 400, 460}) {
        for (const int height : {290, 320, 344, 430, 460, 553, 554, 600, 702, 1400}) {
            control.Resize({width, height});
            Settle();
            ASSERT_EQ(control.Client_Size().height, height);
            int console = 0;  // rows of its ground down the middle
            for (int y = 0; y < height; ++y) console += Surface(&control).Color_At({width / 2, y}) == Console_Ground;
            EXPECT_GE(console, height >= 430 ? 64 : 30) << width << 'x' << height << ": four lines, or two";
            EXPECT_GE(console, height - 500) << width << "x" << height << ": it takes what is left";
            EXPECT_NE(Surface(&control).Color_At({width / 2, 10}), Console_Ground) << height;
        }
    }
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

TEST_F(Viewer_Windows, The_Raw_Window_Keeps_Its_Buttons_On_A_Short_Screen) {
    for (const Size size : {Raw_Window::Least_Size, Raw_Window::Short_Size}) {
        std::vector<std::optional<Raw_Layout>> answers;
        Raw_Window window([&](const auto& layout) { answers.push_back(layout); });
        window.Resize(size);
        window.Ask("file", 2 * 16 * 16);
        Settle();
        ASSERT_EQ(window.Client_Size(), size);
        // Open, at the bottom right beside Cancel.
        const Point open = {size.width - Theme::Margin - 90 - Theme::Gap - 45, size.height - Theme::Margin - 13};
        User_Presses(&window, open);
        User_Releases(&window, open);
        Settle();
        EXPECT_THAT(answers, ElementsAre(Raw_Layout{16, 16})) << size.height;
    }
}

}  // namespace
}  // namespace pelm::test
