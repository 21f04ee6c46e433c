#include "toolkit/texts.h"

#include <cstdlib>
#include <utility>

#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "toolkit/keys.h"

namespace pelm {
namespace {

using enum Tool_Flag;

constexpr size_t Longest_Write = 255;
constexpr int Margin = Tools_Metrics.margin;
constexpr int Title_Height = Tools_Metrics.title_height;
constexpr int Bar_Gap = 3;

constexpr std::string_view Markup_Bytes =
    MARK_BLUE MARK_BLACK MARK_WHITE MARK_RED MARK_YELLOW MARK_GREEN MARK_NORMAL MARK_BOLD MARK_OBLIQUE;

bool Any_Button_Down() {
    return Y_Mouse_Button_Down(Mouse_Button::Left) || Y_Mouse_Button_Down(Mouse_Button::Middle) ||
           Y_Mouse_Button_Down(Mouse_Button::Right);
}

int Scrolled_By(const Sliders& bar, bool enabled) {
    return enabled && !Has(bar.flags, Disabled) ? Saturate<int>(bar.value) : 0;
}

std::string_view Before_Markup(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && !Leading_Markup(text.substr(end))) ++end;
    return text.substr(0, end);
}

}  // namespace

std::optional<Message_Markup> Leading_Markup(std::string_view text) {
    if (text.empty() || !Contains(Markup_Bytes, text.front()) || Character_Size(text) > 1) return std::nullopt;
    return static_cast<Message_Markup>(text.front());
}

std::optional<Color> Markup_Colour(const Markup_Colours& colours, Message_Markup markup) {
    const auto index = static_cast<size_t>(markup) - static_cast<size_t>(Message_Markup::Blue);
    if (index >= colours.size()) return std::nullopt;
    return colours[index];
}

void Texts::Init(Window_Handle given) {
    if (!Init_Place(given, "Texts::Init")) return;
    if (read_state_ == Read_State::Idle) input_.clear();

    font = Y_Create_Font(window, font_face, "medium", "r", font_size);
    bold_font_ = Y_Create_Font(window, font_face, "bold", "r", font_size);
    oblique_font_ = Y_Create_Font(window, font_face, "medium", "o", font_size);
    {
        const Y_Bracket bracket(window, "Texts::Init");
        line_height_ = Y_Text_Height(font);
        char_width_ = Y_Text_Width(font, "H");
    }

    const int inset = 2 * Frame_Width();
    input_box_ = Is(One_Line) ? Edges{x, x + width, y, y + height}
                              : Edges{x + inset, x + width - inset, y + inset, y + 2 * inset + line_height_ - 1};
    if (!Is(Vertical_Bar)) vertical_bar_ = {};
    if (!Is(Horizontal_Bar)) horizontal_bar_ = {};
    Rescale_Cursor();
}

void Texts::Draw() {
    if (!Usable("Text::Draw")) return;
    if (Is(Outline)) Paint_Outline();
    if (Is(Hidden)) return;

    Fill(flags, x, x + width, y, y + height);
    Cadre(None, Bevel::Sunken, Frame_Width(), x, x + width, y, y + height);
    if (!name.empty()) {
        const Rect band = {x, y + height - Title_Height, width, Title_Height - Margin};
        Cadre(None, Bevel::Raised, 2, x + Margin, x + width - Margin, band.y, band.y + band.height);
        Text(font, name, flags, band, 2);
    }
    for (Sliders* bar : Bars()) bar->Draw();
    Re_Write();
    Paint_Input_Box();
}

void Texts::Write(const char* format, ...) {
    if (!Takes_Text("Text::Write") || !format) return;
    va_list arguments;
    va_start(arguments, format);
    Add_Text(String_Format_List(format, arguments), false);
    va_end(arguments);
}

void Texts::OverWrite(const char* format, ...) {
    if (!Takes_Text("Text::OverWrite") || !format) return;
    va_list arguments;
    va_start(arguments, format);
    Add_Text(String_Format_List(format, arguments), true);
    va_end(arguments);
}

bool Texts::Takes_Text(const char* report_name) { return !Untouched() && Usable(report_name) && !Is(Disabled); }

void Texts::Add_Text(std::string_view text, bool replace_newest) {
    text = text.substr(0, Longest_Write);
    if (replace_newest && !lines_.empty()) lines_.pop_front();
    for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
        Push_Line(text.substr(0, end));
    }
    Push_Line(text);

    vertical_bar_.value = horizontal_bar_.value = 0;
    Re_Write();
    Paint_Input_Box();
    Rescale_Cursor();
    for (Sliders* bar : Bars()) bar->Draw();
}

void Texts::Push_Line(std::string_view text) {
    if (lines_.size() == Most_Lines) lines_.pop_back();
    lines_.push_front({std::string(text)});
}

Rect Texts::Text_Area() const {
    const int rings = Frame_Width();
    const int bar = Margin + Tools_Metrics.bar_thickness;
    const int left = Is(Vertical_Bar) ? bar : 0;
    const int below = (Is(Horizontal_Bar) ? bar : 0) + (Shows_Input() ? line_height_ + 3 * rings : 0);
    const int above = name.empty() ? 0 : Title_Height;
    return {x + rings + 1 + left, y + rings + below, width - 2 * rings - 1 - left,
            height - 2 * rings - 1 - below - above};
}

void Texts::Re_Write() {
    if (!Usable("Text::Re_Write") || Is(Hidden) || lines_.empty()) return;
    const Rect area = Text_Area();
    if (area.Empty()) return;
    Fill(None, area.x, area.x + area.width, area.y, area.y + area.height);

    const Y_Bracket bracket(window, "Texts::Re_Write");
    Y_Clip_Rect(Clipped(area));
    const int left = area.x + 2 - Scrolled_By(horizontal_bar_, Is(Horizontal_Bar));
    int rise = -Scrolled_By(vertical_bar_, Is(Vertical_Bar));
    for (Stored_Line& line : lines_) {
        if (rise >= 0) line.width = Paint_Line(line.text, {left, area.y + rise});
        rise += line_height_;
        if (rise > height || Is(One_Line)) break;
    }
}

int Texts::Paint_Line(std::string_view text, Point start) const {
    const Font* style = &font;
    Y_Text_Color(*Markup_Colour(markup_colours, Message_Markup::Black));
    for (int pen = 0;;) {
        const std::string_view segment = Before_Markup(text);
        if (!segment.empty()) {
            Y_Text_Out(*style, start.x + pen, start.y, segment);
            pen += Y_Text_Width(*style, segment);
        }
        if (segment.size() == text.size()) return pen;

        switch (const auto markup = static_cast<Message_Markup>(text[segment.size()]); markup) {
            case Message_Markup::Normal: style = &font; break;
            case Message_Markup::Bold: style = &bold_font_; break;
            case Message_Markup::Oblique: style = &oblique_font_; break;
            default: Y_Text_Color(Markup_Colour(markup_colours, markup).value_or(Tool_Colors::Black)); break;
        }
        text.remove_prefix(segment.size() + 1);
    }
}

void Texts::Paint_Input_Box() {
    if (!Reading() || Is(Hidden)) return;
    Cadre(None, Bevel::Sunken, 2, input_box_.left, input_box_.right, input_box_.lower, input_box_.upper - 1);
    Read_Echo(input_, cursor_);
}

void Texts::Rescale_Cursor() {
    if (!Usable("Text::Rescale_Cursor")) return;
    const int thickness = bar_thickness != 0 ? std::abs(bar_thickness) : Tools_Metrics.bar_thickness;
    const int rings = std::max(Frame_Width(), 2);
    const int input = Shows_Input() ? line_height_ + 2 * rings + 1 : 0;
    const Point corner = {x + Margin, y + Margin + input};

    if (Is(Vertical_Bar)) {
        const int below = Is(Horizontal_Bar) ? thickness + Bar_Gap : 0;
        const int length = height - 4 * rings - (name.empty() ? 0 : Title_Height) - below - input - 2;
        const int content = static_cast<int>(lines_.size()) * line_height_;
        Fit_Bar(vertical_bar_, Vertical, {corner.x, corner.y + below, thickness, length}, content);
    } else {
        vertical_bar_.flags = Disabled;
    }

    if (Is(Horizontal_Bar)) {
        const int beside = Is(Vertical_Bar) ? thickness + Bar_Gap : 0;
        int widest = 0;
        for (const Stored_Line& line : lines_) widest = std::max(widest, line.width);
        Fit_Bar(horizontal_bar_, None, {corner.x + beside, corner.y, width - 4 * rings - beside - 2, thickness},
                widest + Margin);
    } else {
        horizontal_bar_.flags = Disabled;
    }
}

void Texts::Fit_Bar(Sliders& bar, Tool_Flag direction, Rect place, int content) {
    const int length = direction == Vertical ? place.height : place.width;
    const bool needed = length < content;
    const bool was_shown = Has(bar.init_state, Init_State::Initialised) && !Has(bar.flags, Hidden);

    // To a bar the bit of the hexadecimal filter would mean a reversed range.
    bar.flags = (flags & ~Hexadecimal_Filter) | direction | (needed ? None : Hidden | Disabled | Outline);
    bar.Place(place);
    bar.clip = clip;
    bar.frame_width = 1;
    bar.color = Tool_Colors::Face;
    bar.step = static_cast<float>(line_height_);
    bar.low = 0;
    bar.high = needed ? static_cast<float>(content - length) : 0;
    if (needed) bar.Larg_Adjust(static_cast<float>(length), static_cast<float>(content));
    bar.Init(window);
    if (needed || bar.Inert() || Is(Hidden)) return;

    // Its outline alone would leave the arrows and the thumb standing.
    if (was_shown) Fill(None, place.x, place.x + place.width + 1, place.y - 1, place.y + place.height);
    bar.Draw();
}

std::vector<Sliders*> Texts::Bars() {
    std::vector<Sliders*> bars;
    if (Is(Vertical_Bar)) bars.push_back(&vertical_bar_);
    if (Is(Horizontal_Bar)) bars.push_back(&horizontal_bar_);
    return bars;
}

void Texts::Move_Bar(Sliders& bar, float position) {
    bar.value = position;
    bar.Adjust();
    Re_Write();
}

void Texts::Scroll(int steps) {
    if (!Usable("Text::Select") || Is(Disabled)) return;
    if (Is(Horizontal_Bar) && horizontal_bar_.Select(Select_Event::Hit_Test)) {
        Move_Bar(horizontal_bar_, horizontal_bar_.Scroll(steps));
    } else if (Is(Vertical_Bar)) {
        Move_Bar(vertical_bar_, vertical_bar_.Scroll(steps));
    }
}

bool Texts::Select(Select_Event event, int horizontal_step, int vertical_step) {
    if (!Usable("Text::Select")) return false;
    if (Is(Disabled)) {
        if (!vertical_bar_.Inert()) vertical_bar_.Deselect();
        if (Shows_Face() && Shows_Input()) Read_Echo(input_, cursor_);
        return false;
    }
    for (Sliders* bar : Bars()) {
        if (!bar->Select(Event_Kind(event))) continue;
        if (Any_Button_Down() && !Has(bar->flags, Disabled)) Move_Bar(*bar, bar->Read());
        return true;
    }

    const bool inside = rect.Contains(Pointer("Texts::Select"));
    const auto nudge = [&](Sliders& bar, Tool_Flag enabled, int step) {
        if (inside && step != 0 && Is(enabled)) Move_Bar(bar, bar.value + static_cast<float>(step));
    };
    nudge(horizontal_bar_, Horizontal_Bar, horizontal_step);
    nudge(vertical_bar_, Vertical_Bar, vertical_step);
    Set_Hover(inside);
    return inside;
}

void Texts::Deselect() {
    if (Untouched() || Inert() || !Shows_Face()) return;
    if (!vertical_bar_.Inert()) vertical_bar_.Deselect();
    Set_Hover(false);
}

void Texts::Set_Hover(bool inside) {
    const Hover now = inside ? Hover::Inside : Hover::Outside;
    if (std::exchange(hover_, now) != now && Reading() && !Is(Hidden)) Read_Echo(input_, cursor_);
}

void Texts::Cleanup() {
    if (!Usable("Text::Cleanup")) return;
    lines_.clear();
    history_.clear();
    input_.clear();
    cursor_ = history_index_ = 0;
    Rescale_Cursor();
    read_state_ = Read_State::Idle;
}

}  // namespace pelm
