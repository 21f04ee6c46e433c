#include "viewer/windows/panel.h"

#include <algorithm>
#include <utility>

#include "toolkit/keys.h"

namespace pelm {
namespace {

using enum Tool_Flag;

bool Takes_Mouse(const Tools& widget) { return !widget.Inert() && !Has(widget.flags, Disabled); }

/// `Init` makes the region, and `Panel::Place` empties it.
bool Just_Placed(const Tools& widget) { return widget.region.Empty(); }

void Set_Enabled(Tools& widget, bool enabled) {
    widget.flags = enabled ? widget.flags & ~Disabled : widget.flags | Disabled;
}

void Set_Hover_Colour(Tools& widget, const Tools_Color& colour) {
    static_cast<void>(widget.Set_Face_Select(Swap_Red_Blue(colour.Packed())));  // else it has the toolkit's own
}

}  // namespace

Panel::Panel(const Window_Options& options) : Window(options) {
    if (!Exists()) return;
    font_ = Y_Create_Font(this, {}, "medium", "r", Theme::Font_Points);
    bold_font_ = Y_Create_Font(this, {}, "bold", "r", Theme::Font_Points);
}

void Panel::On_Key(const Key_Event& event) {
    if (const int code = Y_Key_Code(this, event)) On_Key_Code(code);
}

void Panel::Style(Tools& widget, const Tools_Color& color, Tool_Flag flags) {
    widget.flags |= flags | Keep_Faces | No_Border;
    widget.color = color;
    widget.font_size = Theme::Font_Points;
    widget.frame_width = 1;
}

void Panel::Add(Tools& widget, std::function<bool(Select_Event)> select, std::function<void(int)> wheel) {
    controls_.push_back({&widget, std::move(select), std::move(wheel)});
}

void Panel::Add(Buttons& button, const char* name, std::function<void()> click) {
    Style(button, Theme::Button);
    button.name = name;
    Add(button, [&button, click = std::move(click)](Select_Event event) {
        const bool inside = button.Select(event);
        if (inside && event == Select_Event::Press) click();
        return inside;
    });
}

void Panel::Add(Valuators& valuator, std::function<void(double)> change, std::function<void(int)> wheel) {
    Style(valuator, Theme::Track, Drag_Mode);
    if (!wheel) wheel = [&valuator, change](int steps) { change(valuator.Scroll(-steps)); };
    const auto select = [&valuator, change = std::move(change)](Select_Event event) {
        const bool selected = valuator.Select(event);
        if (selected) change(valuator.Read());
        return selected;
    };
    Add(static_cast<Tools&>(valuator), select, std::move(wheel));
}

void Panel::Add(CheckLists& list, std::function<void()> change) {
    Style(list, Theme::Group, Exclusive);
    Add(list, [&list, change = std::move(change)](Select_Event event) {
        if (!list.Select(event)) return false;
        const int64_t item = event == Select_Event::Press ? list.Read() : CheckLists::No_Item;
        if (item != CheckLists::No_Item && (list.available.empty() || list.available[item])) {
            list.selection = item;
            list.Adjust();
            change();
        }
        return true;
    });
}

void Panel::Place(Tools& widget, Rect place) const {
    widget.Place({place.x, Client_Size().height - 1 - place.y - place.height, place.width, place.height});
    widget.region = {};
}

Rect Panel::Device_Place(const Tools& widget) const {
    return {widget.x, Client_Size().height - 1 - widget.y - widget.height, widget.width, widget.height};
}

void Panel::Show_State(Buttons& button, bool enabled, bool pressed) {
    if (button.Inert() || (!Just_Placed(button) && enabled == Takes_Mouse(button) && pressed == button.state)) return;
    Set_Enabled(button, enabled);
    button.state = pressed;
    button.color = pressed ? Theme::Accent : enabled ? Theme::Button : Theme::Group;
    // Darker, since a lighter ground would take its white text below a contrast of 4.5:1.
    Set_Hover_Colour(button, pressed ? Theme::Accent - 20 : Theme::Hover);
    button.Init(this);
    if (enabled) return button.Draw();

    // The toolkit's labels are never dim.
    const std::string name = std::exchange(button.name, {});
    button.Draw();
    button.name = name;
    Rect place = Device_Place(button);
    place.x += (place.width - font_.Text_Width(name)) / 2;
    Draw_Label(name, place, Theme::Dim_Text);
}

void Panel::Show_State(Valuators& valuator, const Scale& scale) {
    if (valuator.Inert()) return;
    const auto low = static_cast<float>(scale.low), high = static_cast<float>(scale.high);
    const bool enabled = low < high;
    const float value = enabled ? std::clamp(static_cast<float>(scale.value), low, high) : low;
    if (!Just_Placed(valuator) && valuator.low == low && valuator.high == high && valuator.format == scale.format) {
        if (std::exchange(valuator.value, value) != value) valuator.Adjust();
        return;
    }

    Set_Enabled(valuator, enabled);
    valuator.low = low;
    valuator.high = high;
    valuator.value = value;
    valuator.format = scale.format;
    Set_Hover_Colour(valuator, valuator.color + 8);
    const int text_width = valuator.text_width;
    valuator.Init(this);
    valuator.text_width = text_width;  // which it forgets while it has no format
    if (enabled) return valuator.Draw();

    valuator.Clear(Theme::Group);
    valuator.Cadre(valuator.flags, Bevel::Sunken, 1, valuator.x, valuator.x + valuator.width, valuator.y,
                   valuator.y + valuator.height);
}

void Panel::Draw_Group(Boxs& box, const char* title, Rect place, int title_height) {
    Style(box, Theme::Group, Disabled | Raised);
    Place(box, place);
    box.Init(this);
    box.Draw();
    const Rect band = {place.x + Theme::Margin + 1, place.y + 2, place.width - 2 * Theme::Margin, title_height};
    Draw_Label(title, band, (Theme::Accent - 30).Packed(), true);
}

void Panel::Draw_Label(std::string_view text, Rect place, Color color, bool bold) {
    const Font& font = Text_Font(bold);
    const Y_Bracket bracket(this, "Panel::Draw_Label");
    Y_Current_Surface().Text(font, {place.x, place.y + (place.height - font.Line_Height()) / 2},
                             Elided(font, text, place.width), color);
}

void Panel::Fill(Rect area, const Tools_Color& color) {
    const Y_Bracket bracket(this, "Panel::Fill");
    Y_Current_Surface().Fill(area, color.Packed());
}

bool Panel::Offer_To_Widgets(const Mouse_Event& event) {
    {
        const Y_Bracket bracket(this);
        Y_Set_Cursor_Pos(event.position.x, event.position.y);
        pointer_ = Y_Get_Cursor_Pos();
    }
    const bool left = event.button == Mouse_Button::Left;
    const bool held = Y_Mouse_Button_Down(Mouse_Button::Left);
    switch (event.message) {
        case Mouse_Message::Wheel: return Turn_Wheel(event.wheel_steps);
        case Mouse_Message::Press: return left && Select_All(Select_Event::Press);
        case Mouse_Message::Release: return left && Select_All(Select_Event::Move);
        case Mouse_Message::Move: return Select_All(held ? Select_Event::Drag : Select_Event::Move);
        case Mouse_Message::Leave: return !held && Select_All(Select_Event::Move);
    }
    return false;
}

bool Panel::Select_All(Select_Event event) {
    if (event != Select_Event::Drag) pressed_ = nullptr;
    bool taken = false;
    for (const Control& control : controls_) {
        if (!Takes_Mouse(*control.widget) || (event == Select_Event::Drag && control.widget != pressed_)) continue;
        taken |= control.select(event);
        if (taken && event == Select_Event::Press) {
            pressed_ = control.widget;
            break;  // a dialog may have come and gone, and the pointer with it
        }
    }
    return taken;
}

bool Panel::Turn_Wheel(int steps) {
    const auto under = std::ranges::find_if(controls_, [&](const Control& control) {
        return control.wheel && Takes_Mouse(*control.widget) && control.widget->rect.Contains(pointer_);
    });
    if (under != controls_.end()) under->wheel(steps);
    return under != controls_.end();
}

Rect Column_Of(Rect row, int index, int count, int gap) {
    const auto start = [&](int column) { return row.x + (row.width + gap) * column / count; };
    return {start(index), row.y, start(index + 1) - start(index) - gap, row.height};
}

std::string Elided(const Font& font, std::string_view text, int width) {
    constexpr std::string_view Ellipsis = "\u2026";
    constexpr size_t Longest_Measured = 1024;
    if (text.size() <= Longest_Measured && font.Text_Width(text) <= width) return std::string(text);

    size_t kept = 0;
    for (int room = width - font.Text_Width(Ellipsis); kept < std::min(text.size(), Longest_Measured);) {
        const size_t size = Character_Size(text.substr(kept));
        room -= font.Text_Width(text.substr(kept, size));
        if (room < 0) break;
        kept += size;
    }
    return std::string(text.substr(0, kept)).append(Ellipsis);
}

}  // namespace pelm
