#include "viewer/windows/control_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "foundation/format.h"
#include "foundation/program.h"
#include "platform/application.h"
#include "platform/file_system.h"
#include "platform/open_dialog.h"
#include "toolkit/keys.h"

namespace pelm {
namespace {

using namespace Theme;

constexpr int First_Width = 460;
constexpr int Least_Width = 300;
constexpr int Most_Width = 600;      // for the console's lines, once the image window has all it takes
constexpr int Frame_Allowance = 40;  // for a title bar
constexpr int Page_Step = 10;

constexpr const char* Page_Names[Overlay_Page_Count] = {"Patient", "Series", "Equipment", "File"};
constexpr const char* Short_Page_Names[Overlay_Page_Count] = {"Patient", "Series", "Equip.", "File"};

/// The measures of one way to lay the controls out. On a short screen the groups first lose their titles, and then
/// their rows move closer, so that the console keeps some lines and nothing is hidden.
struct Layout {
    bool titled;
    int margin;  ///< around the edge of the window, and inside a group
    int gap;
    int row_height;
    int title_height;  ///< of the console, which shows the progress of a load
    int colour_bar_height;
    int least_console_height;

    constexpr int Row_Pitch() const { return row_height + gap; }
};

constexpr Layout Titled = {true, Margin, Gap, Row_Height, Title_Height, 14, 80};     // five lines
constexpr Layout Untitled = {false, Margin, Gap, Row_Height, Title_Height, 14, 80};  // five lines
constexpr Layout Compact = {false, 6, 3, 21, 20, 10, 34};                            // two lines

/// The groups above the console, in their order: their rows, and whether the colour bar lies below them.
constexpr struct {
    const char* title;
    int rows;
    bool bar;
} Groups[] = {{"Images", 2, false},
              {"Cine", 1, false},
              {"Zoom", 1, false},
              {"Grey-level window", 2, true},
              {"Overlay", 1, false}};

/// Where a group's first row starts, below its top; untitled groups leave a gap above it.
constexpr int Group_Head(const Layout& layout) { return layout.titled ? Title_Height : layout.gap; }
constexpr int Group_Foot(const Layout& layout) { return layout.titled ? layout.margin : layout.gap; }
constexpr int Group_Size(const Layout& layout, int rows, bool bar) {
    const int below = bar ? layout.gap + layout.colour_bar_height : 0;
    return Group_Head(layout) + rows * layout.Row_Pitch() - layout.gap + below + Group_Foot(layout);
}

/// The lowest row of the window that the groups above the console take.
constexpr int Controls_Bottom(const Layout& layout) {
    int bottom = layout.margin - layout.gap;
    for (const auto& group : Groups) bottom += layout.gap + Group_Size(layout, group.rows, group.bar);
    return bottom;
}

/// The least height that leaves the console its least room. The console keeps its title, which shows the progress of
/// a load.
constexpr int Least_Height(const Layout& layout) {
    return Controls_Bottom(layout) + layout.gap + layout.title_height + layout.least_console_height +
           Group_Foot(layout) + layout.margin + 1;
}

/// The widest layout that fits a window of that height.
const Layout& Layout_For(int height) {
    return height >= Least_Height(Titled) ? Titled : height >= Least_Height(Untitled) ? Untitled : Compact;
}

/// The widths of a row's label, value and button, narrower in a narrow window so that the slider keeps some length.
struct Row_Widths {
    int label;
    int value;
    int button;
};
constexpr Row_Widths Row_Widths_For(int width) {
    return width >= 400 ? Row_Widths{50, 84, 80} : Row_Widths{44, 68, 70};
}

constexpr int Progress_Period = 250;  // milliseconds

/// It runs over fractions of the limits, for which a valuator's single precision may be too small or too coarse. Its
/// text is therefore a fixed one.
Panel::Scale Level_Scale(Grey_Range limits, double level, double step) {
    const double width = limits.Width();
    if (width <= 0) return {};
    return {0, 1, (level - limits.low) / width, Grey_Level_Text(limits, level, step)};
}

}  // namespace

Screen_Plan Plan_Screen(Rect screen) {
    // Both take the screen's height, and lie side by side with a margin around each. The control window keeps its
    // width while the image window can have its first one beside it, and the image window takes the rest of the
    // width, up to a little more than its height.
    const int height = std::max(screen.height - Frame_Allowance, Least_Height(Compact));
    const int room = screen.width - 3 * Margin;
    int control_width = std::clamp(room - Image_Window::First_Width, Least_Width, First_Width);
    const int image_width = std::clamp(room - control_width, Image_Window::Least_Size.width,
                                       std::max(height * 5 / 4, Image_Window::First_Width));
    control_width = std::clamp(room - image_width, control_width, std::max(control_width, Most_Width));
    const int x = screen.x + std::max(screen.width - control_width - Margin - image_width, 0) / 2;
    const int y = screen.y + std::max(screen.height - height - Frame_Allowance, 0) / 2;
    // On a screen narrower than the two least widths they overlap.
    const int image_x = std::min(x + control_width + Margin, screen.x + std::max(screen.width - image_width, 0));
    return {{x, y, control_width, height}, {image_x, y, image_width, height}};
}

Control_Window::Control_Window()
    : Panel({.title = Prog_Name + ' ' + Prog_Version, .background = Background.Packed(), .accepts_files = true}) {
    const Rect place = Plan_Screen(Screen_Area()).control;
    Set_Minimum_Size({Least_Width, Least_Height(Compact)});
    Resize({place.width, place.height});
    Move({place.x, place.y});
    Add_Widgets();
    session_.on_change = [this] { Request_Refresh(); };
}

void Control_Window::Add_Widgets() {
    Add(open_, "Open\u2026", [this] { Choose_Files(); });
    Add(previous_, "Previous", [this] { session_.Step(-1); });
    Add(next_, "Next", [this] { session_.Step(1); });
    Add(
        frame_, [this](double number) { session_.Go_To(std::llround(number) - 1); },
        [this](int steps) { session_.Step(-steps); });  // as over the image

    Add(play_, "Play", [this] { session_.Toggle_Cine(); });
    Add(
        speed_, [this](double speed) { session_.Set_Cine_Speed(speed); },
        [this](int steps) { session_.Set_Cine_Speed(session_.Cine_Speed() + steps); });

    Add(fit_, "Fit", [this] { session_.Set_View({}); });
    Add(zoom_, [this](double zoom) { session_.Set_Zoom(zoom); });
    zoom_.flags |= Tool_Flag::Log10_Scale;

    Add(lower_, [this](double fraction) { Set_Grey_End(&Grey_Range::low, fraction); });
    Add(upper_, [this](double fraction) { Set_Grey_End(&Grey_Range::high, fraction); });
    Add(reset_, "Reset", [this] { session_.Set_Grey_Window(std::nullopt); });
    Add(full_range_, "Full range", [this] { session_.Set_Grey_Window(session_.Series_Range()); });

    for (int page = 0; page < Overlay_Page_Count; ++page) {
        Add(pages_[page], Page_Names[page], [this, page] { session_.Toggle_Page(static_cast<Overlay_Page>(page)); });
    }
}

// ---- What the user does ----

void Control_Window::On_Key_Code(int code) {
    using namespace Key_Code;
    if (code >= '1' && code < '1' + Overlay_Page_Count)
        return session_.Toggle_Page(static_cast<Overlay_Page>(code - '1'));
    // clang-format off
    switch (code) {
        case Ctrl | 'O': return Choose_Files();
        case Left: case Up: return session_.Step(-1);
        case Right: case Down: return session_.Step(1);
        case Page_Up: return session_.Step(-Page_Step);
        case Page_Down: return session_.Step(Page_Step);
        case Home: return session_.Go_To(0);
        case End: return session_.Go_To(INT64_MAX);
        case ' ': return session_.Toggle_Cine();
        case '+': case '=': case Keypad | Virtual_Key::Add: return session_.Zoom_By(1);
        case '-': case Keypad | Virtual_Key::Subtract: return session_.Zoom_By(-1);
        case 'f': case 'F': return session_.Set_View({});
        case 'r': case 'R': return session_.Set_Grey_Window(std::nullopt);
        default: return;
    }
    // clang-format on
}

void Control_Window::Set_Grey_End(double Grey_Range::*end, double fraction) {
    const Grey_Range limits = session_.Grey_Limits();
    const double level = std::lerp(limits.low, limits.high, std::min(fraction, 1.0));

    // One end pushes the other along, so that the window is never turned round.
    Grey_Range window = session_.Grey_Window();
    window = {std::min(window.low, level), std::max(window.high, level)};
    window.*end = level;
    session_.Set_Grey_Window(window);
}

void Control_Window::On_Close() { Application_Quit(0); }

// ---- Loading ----

void Control_Window::On_Mouse(const Mouse_Event& event) {
    if (!session_.Reading() || event.message == Mouse_Message::Leave) Panel::On_Mouse(event);
}

void Control_Window::On_Key(const Key_Event& event) {
    // Escape still ends the program.
    if (!session_.Reading() || event.key == Virtual_Key::Escape) Panel::On_Key(event);
}

void Control_Window::Choose_Files() {
    if (!session_.May_Open(this)) return;
    open_.Deselect();  // the dialog takes the mouse, so the button would stay lit
    Open_Files(Open_Dialog_Show(this, "Open images"));
}

void Control_Window::Open_Files(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) to_read_.push_back({path, std::nullopt});
    batch_size_ += paths.size();
    if (!reader_.Busy()) Read_Next();
}

void Control_Window::Read_Next() {
    if (!to_read_.empty() && !session_.May_Open(this)) {
        std::vector<std::string> names;
        for (const To_Read& file : to_read_) names.push_back(file.path);
        Report_Not_Opened(names);
        to_read_.clear();
    }
    if (to_read_.empty()) {
        batch_read_ = batch_size_ = 0;
        session_.Set_Reading(false);
        Show_Progress();
        Post(Images_Loaded);
        return;
    }
    To_Read next = std::move(to_read_.front());
    to_read_.pop_front();
    ++batch_read_;
    batch_size_ = std::max(batch_size_, batch_read_);
    session_.Set_Reading(true);
    reading_ = next.path;
    Image_Read_Announce(this, next.path);

    // Only the pipeline runs on the reader's thread; the session waits here for what it gives.
    reader_.Start(
        [context = this, path = next.path, layout = next.layout, room = session_.Room()] {
            return layout ? Image_Read_Raw_Alone(context, path, *layout, room)
                          : Image_Read_File_Alone(context, path, room);
        },
        [this, path = next.path](File_Read read) { Read_Done(path, std::move(read)); });
    Show_Progress();
    if (!std::exchange(ticking_, true)) Tick_Progress();
}

void Control_Window::Tick_Progress() {
    Application_Post_After(Progress_Period, [alive = std::weak_ptr(alive_)] {
        const auto self = alive.lock();
        if (!self) return;
        Control_Window& control = **self;
        control.ticking_ = control.reader_.Busy();
        if (!control.ticking_) return;
        control.Show_Progress();
        control.Tick_Progress();
    });
}

void Control_Window::Read_Done(const std::string& path, File_Read read) {
    if (session_.Store(this, std::move(read)) == Read_Outcome::Needs_Layout) raw_files_.push_back(path);
    Read_Next();
}

void Control_Window::Show_Progress() {
    if (status_band_.Empty()) return;
    Fill(status_band_, Group);
    if (!reader_.Busy()) return;
    std::string rest;
    if (batch_size_ > 1) rest += String_Format(" (%zu of %zu)", batch_read_, batch_size_);
    // Whole per cents, rounded down: 100 % only once the file is read.
    if (const auto fraction = reader_.Fraction()) rest += String_Format(", %.0f %%", std::floor(100 * *fraction));
    const double seconds = std::chrono::duration<double>(reader_.Time_Taken()).count();
    rest += String_Format(", %.0f s", std::floor(seconds));
    // A long name gives way, so that how far the load is stays in view.
    const Font& font = Text_Font();
    const std::string lead = "Loading ";
    const std::string name = Elided(font, File_Name_Of(reading_), status_band_.width - font.Text_Width(lead + rest));
    const std::string text = lead + name + rest;
    const int width = std::min(font.Text_Width(text), status_band_.width);
    Draw_Label(text, {status_band_.x + status_band_.width - width, status_band_.y, width, status_band_.height},
               Dim_Text);
}

void Control_Window::Ask_For_Raw_Layout() {
    if (raw_files_.empty() || (raw_window_ && raw_window_->Is_Visible())) return;
    if (!session_.May_Open(this)) {
        Report_Not_Opened({raw_files_.begin(), raw_files_.end()});
        return raw_files_.clear();
    }
    if (!raw_window_) {
        raw_window_ = std::make_unique<Raw_Window>([this](const auto& layout) { Take_Raw_Layout(layout); });
    }
    const std::string& path = raw_files_.front();
    const auto status = File_Status_Get(path);
    // Over the image window, and within the screen as far as it fits.
    const Rect screen = Screen_Area(), beside = Plan_Screen(screen).image;
    const bool short_screen = screen.height - Frame_Allowance < Raw_Window::Least_Size.height;
    const Size size = short_screen
                          ? Size{std::max(std::min(screen.width - 2 * Margin, 640), Raw_Window::Least_Size.width),
                                 std::max(screen.height - Frame_Allowance, Raw_Window::Short_Size.height)}
                          : Raw_Window::Least_Size;
    raw_window_->Resize(size);
    const int right = screen.x + screen.width - size.width, bottom = screen.y + screen.height - size.height;
    raw_window_->Move({std::max(std::min(beside.x + Frame_Allowance, right - Margin), screen.x),
                       std::max(std::min(beside.y + 2 * Frame_Allowance, bottom - Frame_Allowance), screen.y)});
    raw_window_->Ask(File_Name_Of(path), status ? status->size : 0);
}

void Control_Window::Report_Not_Opened(const std::vector<std::string>& paths) {
    constexpr size_t Most_Names = 10;
    std::string names;
    for (size_t index = 0; index < std::min(paths.size(), Most_Names); ++index) {
        names += (index == 0 ? "" : ", ") + File_Name_Of(paths[index]);
    }
    if (paths.size() > Most_Names) names += String_Format(" and %zu more", paths.size() - Most_Names);
    Error_Fct(this, Level::Report, "%zu file%s not opened: %s", paths.size(), paths.size() == 1 ? "" : "s",
              names.c_str());
}

void Control_Window::Take_Raw_Layout(const std::optional<Raw_Layout>& layout) {
    std::string path = std::move(raw_files_.front());
    raw_files_.pop_front();
    if (!layout) {
        Error_Fct(this, Level::Report, "Not opened: %s", File_Name_Of(path).c_str());
        return Post(Images_Loaded);
    }
    to_read_.push_back({std::move(path), layout});
    ++batch_size_;
    if (!reader_.Busy()) Read_Next();
}

void Control_Window::Open_Image_Window() {
    if (image_window_) return;
    const Rect place = Plan_Screen(Screen_Area()).image;
    image_window_ = std::make_unique<Image_Window>(session_, *this, Size{place.width, place.height});
    image_window_->Move({place.x, place.y});
    image_window_->Show();
}

// ---- Messages ----

void Control_Window::Show_Message(std::string_view text) {
    console_.Write(text);
    Request_Refresh();
}

void Control_Window::Replace_Last_Message(std::string_view text) {
    console_.Replace_Last(text);
    Request_Refresh();
}

void Control_Window::Thread_Lines_Waiting() {
    // From any thread, so not through the window, which belongs to the message loop's.
    Application_Post([alive = std::weak_ptr(alive_)] {
        if (const auto self = alive.lock()) (*self)->On_Message(Show_Thread_Lines);
    });
}

void Control_Window::On_Message(int message) {
    switch (static_cast<Message>(message)) {
        case Create_Image_Window: return Open_Image_Window();
        case Ask_Raw_Layout: return Ask_For_Raw_Layout();
        case Show_Changes: return Refresh();
        case Show_Thread_Lines:
            Sink_Show_Waiting();
            for (const std::string& line : Thread_Lines_Take()) Show_Message(line);
            return;
        case Images_Loaded:
            if (reader_.Busy()) return;  // the end of that load posts it again
            if (session_.Finish_Loading(this) && !image_window_) Post(Create_Image_Window);
            return Post(Ask_Raw_Layout);  // last, so that its window comes in front
    }
}

// ---- Drawing ----

void Control_Window::On_Resize(Size size) {
    const Layout& layout = Layout_For(size.height);
    const Row_Widths widths = Row_Widths_For(size.width);
    const int margin = layout.margin, gap = layout.gap, pitch = layout.Row_Pitch();
    Rect box = {margin, margin - gap, size.width - 2 * margin - 1, 0};
    size_t count = 0;
    // Draws the next group, and gives its first row.
    const auto next_group = [&] {
        const auto& next = Groups[count];
        box = {box.x, box.y + box.height + gap, box.width, Group_Size(layout, next.rows, next.bar)};
        Draw_Group(groups_[count++], layout.titled ? next.title : "", box);
        return Rect{box.x + margin, box.y + Group_Head(layout), box.width - 2 * margin, layout.row_height};
    };
    const auto below = [pitch](Rect row) { return Rect{row.x, row.y + pitch, row.width, row.height}; };
    const auto place_row = [&](Rect row, const char* label, Valuators& valuator, Buttons* button) {
        Draw_Label(label, {row.x + 1, row.y, widths.label, row.height});
        const int button_room = button ? widths.button + gap : 0;
        Place(valuator, {row.x + widths.label, row.y, row.width - widths.label - button_room, row.height});
        valuator.text_width = widths.value;
        if (button) Place(*button, {row.x + row.width - widths.button, row.y, widths.button, row.height});
    };

    Rect row = next_group();
    Place(open_, Column_Of(row, 0, 3, gap));
    Place(previous_, Column_Of(row, 1, 3, gap));
    Place(next_, Column_Of(row, 2, 3, gap));
    place_row(below(row), "Frame", frame_, nullptr);

    place_row(next_group(), "Speed", speed_, &play_);
    place_row(next_group(), "Scale", zoom_, &fit_);

    row = next_group();
    place_row(row, "Lower", lower_, &reset_);
    place_row(below(row), "Upper", upper_, &full_range_);
    colour_bar_ = {lower_.x + 1, row.y + 2 * pitch, lower_.width - widths.value - 1, layout.colour_bar_height};

    row = next_group();
    for (int page = 0; page < Overlay_Page_Count; ++page) {
        Buttons& button = pages_[page];
        Place(button, Column_Of(row, page, Overlay_Page_Count, gap));
        const bool fits = Text_Font().Text_Width(Page_Names[page]) + 4 * Tools_Metrics.frame_width <= button.width;
        button.name = fits ? Page_Names[page] : Short_Page_Names[page];
    }

    box = {box.x, box.y + box.height + gap, box.width, size.height - margin - 1 - (box.y + box.height + gap)};
    Draw_Group(groups_[count], "Console", box, layout.title_height);
    const int title_width = Text_Font(true).Text_Width("Console") + 2 * Margin;
    status_band_ = {box.x + title_width, box.y + 2, box.width - title_width - margin, layout.title_height - 4};
    console_.Place({box.x + margin, box.y + layout.title_height, box.width - 2 * margin,
                    box.height - layout.title_height - Group_Foot(layout)});
    Refresh_Controls();
    Show_Progress();
}

void Control_Window::Request_Refresh() {
    if (!std::exchange(refresh_requested_, true)) Post(Show_Changes);
}

void Control_Window::Refresh() {
    refresh_requested_ = false;
    Refresh_Cine_Timer();
    Refresh_Controls();
    console_.Flush();
    if (image_window_ && !session_.Reading()) image_window_->Redraw();
}

void Control_Window::Refresh_Controls() {
    const bool any = session_.Count() > 0, several = session_.Count() > 1, grey = session_.Shows_Grey();
    const auto count = static_cast<double>(session_.Count()), number = static_cast<double>(session_.Current() + 1);
    Show_State(open_, true);
    Show_State(previous_, number > 1);
    Show_State(next_, number < count);
    Show_State(frame_, {1, count, number, String_Format("%%.0f / %.0f", count)});

    Show_State(play_, several, session_.Playing());
    Show_State(speed_, several ? Scale{Slowest_Cine, Fastest_Cine, session_.Cine_Speed(), "%.0f fps"} : Scale());
    Show_State(fit_, any);
    Show_State(zoom_, any ? Scale{Least_Zoom, Most_Zoom, session_.Current_View().zoom, "%.2f \u00D7"} : Scale());

    const Grey_Range limits = grey ? session_.Grey_Limits() : Grey_Range(), window = session_.Grey_Window();
    const double step = grey ? Image_Value_Step(*session_.Image()) : 0;
    Show_State(lower_, Level_Scale(limits, window.low, step));
    Show_State(upper_, Level_Scale(limits, window.high, step));
    Show_State(reset_, grey);
    Show_State(full_range_, grey);
    Draw_Colour_Bar();

    for (int page = 0; page < Overlay_Page_Count; ++page) {
        Show_State(pages_[page], any, any && session_.Page() == static_cast<Overlay_Page>(page));
    }
}

void Control_Window::Refresh_Cine_Timer() {
    const int period = session_.Playing() ? static_cast<int>(std::lround(1000 / session_.Cine_Speed())) : 0;
    if (std::exchange(cine_period_, period) == period) return;
    period != 0 ? Start_Timer(period) : Stop_Timer();
}

void Control_Window::Draw_Colour_Bar() {
    if (colour_bar_.Empty()) return;
    const Rect ramp = {colour_bar_.x + 1, colour_bar_.y + 1, colour_bar_.width - 2, colour_bar_.height - 2};
    Fill(colour_bar_, Track - 120);
    if (!session_.Shows_Grey()) return Fill(ramp, Group);

    // Each value's grey lies under the middle of a thumb that is set to it.
    const Grey_Range limits = session_.Grey_Limits(), window = session_.Grey_Window();
    const bool inverted = Image_Shows_Inverted(*session_.Image());
    const int margin = lower_.thumb_half;
    Bitmap bar = {.size = {ramp.width, 1}};
    for (int x = 0; x < ramp.width; ++x) {
        const double value = limits.low + limits.Width() * (x - margin) / (ramp.width - 2 * margin);
        bar.greys.push_back(Grey_Entry(value, window, inverted));
    }
    const Y_Bracket bracket(this, "Control_Window::Draw_Colour_Bar");
    bar.Draw(Y_Current_Surface(), ramp);
}

}  // namespace pelm
