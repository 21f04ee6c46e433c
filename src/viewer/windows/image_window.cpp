#include "viewer/windows/image_window.h"

#include <algorithm>
#include <cmath>

#include "foundation/format.h"
#include "foundation/program.h"
#include "toolkit/keys.h"

namespace pelm {
namespace {

constexpr Color Backdrop = Rgb(0, 0, 0);
constexpr Color Status_Ground = Rgb(38, 42, 48);
constexpr Color Title_Colour = Rgb(130, 190, 255);
constexpr Color Label_Colour = Rgb(176, 184, 194);
constexpr Color Value_Colour = Rgb(244, 246, 248);
constexpr Color Letter_Colour = Rgb(255, 204, 92);
constexpr Color Cursor_Colour = Rgb(64, 230, 120);
constexpr Tools_Color Bar_Colour = {58, 63, 71};

constexpr int Status_Height = Theme::Row_Height;
constexpr int Bar_Thickness = Tools_Metrics.bar_thickness;
// A right drag sideways multiplies the window's width by e for each so many pixels, and up or down moves its centre by
// its width: 600 pixels take it from the whole range of a CT to a narrow window, and back.
constexpr double Drag_Per_Factor_E = 150;
constexpr double Drag_Per_Width = 300;

Rect Inset(Rect area, int by) { return {area.x + by, area.y + by, area.width - 2 * by, area.height - 2 * by}; }

/// Darkens the image behind a text, which can then be read even over the lettering of an ultrasound picture.
void Draw_Plate(Rect text) {
    constexpr uint8_t Weight = 215;
    Y_Current_Surface().Tint({text.x - 5, text.y - 2, text.width + 10, text.height + 4}, Backdrop, Weight);
}

}  // namespace

Image_Window::Image_Window(Session& session, Panel& control, Size size)
    : Panel({.title = Prog_Name, .size = size, .background = Backdrop, .cross_cursor = true, .accepts_files = true}),
      session_(session),
      control_(control) {
    Set_Minimum_Size(Least_Size);
    // A bar's value is how much of the image is hidden beyond the left or the lower edge.
    Add(horizontal_bar_, [this](double hidden) {
        const Placement placement = Current_Placement();
        session_.Set_View(placement.Panned(-placement.target.x - static_cast<int>(std::lround(hidden)), 0));
    });
    Add(vertical_bar_, [this](double hidden_below) {
        const Placement placement = Current_Placement();
        const int now = placement.target.y + placement.target.height - placement.viewport.height;
        session_.Set_View(placement.Panned(0, static_cast<int>(std::lround(hidden_below)) - now));
    });
    Style(horizontal_bar_, Bar_Colour);
    Style(vertical_bar_, Bar_Colour, Tool_Flag::Vertical);
}

Placement Image_Window::Current_Placement() const {
    const Size size = Client_Size();
    return {*session_.Image(), session_.Current_View(), {size.width, size.height - Status_Height}};
}

void Image_Window::On_Mouse(const Mouse_Event& event) {
    if (session_.Reading()) return;
    if (event.message == Mouse_Message::Release) drag_button_ = Mouse_Button::None;
    if (drag_button_ != Mouse_Button::None) {
        if (event.message == Mouse_Message::Move) Drag_To(event.position);
        return;
    }

    const bool on_bar = Offer_To_Widgets(event);
    pointer_ = on_bar || event.message == Mouse_Message::Leave ? std::nullopt : std::optional(event.position);
    if (on_bar) return;
    if (event.message == Mouse_Message::Press) drag_button_ = event.button;
    if (event.message != Mouse_Message::Wheel) return Redraw();
    if (!Y_Key_State(Virtual_Key::Ctrl)) return session_.Step(-event.wheel_steps);  // away from the user: back
    session_.Set_View(Current_Placement().Zoomed(session_.Zoom_After(event.wheel_steps), event.position));
}

void Image_Window::Drag_To(Point pointer) {
    const Point from = std::exchange(pointer_, pointer).value_or(pointer);
    const int dx = pointer.x - from.x, dy = pointer.y - from.y;
    if (drag_button_ == Mouse_Button::Right) {
        session_.Nudge_Grey_Window(std::exp(dx / Drag_Per_Factor_E), dy / Drag_Per_Width);
    } else {
        session_.Set_View(Current_Placement().Panned(dx, dy));
    }
}

void Image_Window::On_Key_Code(int code) {
    if (session_.Reading()) return;
    switch (code) {
        case Key_Code::Shift | Key_Code::Left: return Move_Pixel_Cursor(-1, 0);
        case Key_Code::Shift | Key_Code::Right: return Move_Pixel_Cursor(1, 0);
        case Key_Code::Shift | Key_Code::Up: return Move_Pixel_Cursor(0, -1);
        case Key_Code::Shift | Key_Code::Down: return Move_Pixel_Cursor(0, 1);
        default: return control_.On_Key_Code(code);
    }
}

void Image_Window::Move_Pixel_Cursor(int columns, int rows) {
    const Placement placement = Current_Placement();
    const auto pixel = pointer_ ? placement.Pixel_At(*pointer_) : std::nullopt;
    if (!pixel) return;

    const Rect cell = placement.Pixel_Rect({pixel->x + columns, pixel->y + rows});
    Point next = {cell.x + cell.width / 2, cell.y + cell.height / 2};
    // Where several pixels share one of the screen, the neighbour may not show.
    if (placement.Pixel_At(next) == pixel) next = {pointer_->x + columns, pointer_->y + rows};
    if (!placement.Pixel_At(next)) return;
    pointer_ = next;
    Pointer_Move(Client_To_Screen(this, next));
    Redraw();
}

void Image_Window::Redraw() {
    const Image_Header& ima = *session_.Image();
    if (mapped_image_ != &ima || mapped_window_ != session_.Grey_Window()) {
        mapped_image_ = &ima;
        mapped_window_ = session_.Grey_Window();
        bitmap_.Map(this, ima, mapped_window_);
        reduced_ = {};
    }
    Set_Title(File_Name_Of(ima.input) + " - " + Prog_Name);

    const Placement placement = Current_Placement();
    const auto [target, viewport] = std::pair(placement.target, placement.viewport);
    const Rect clear = {0, 0, viewport.width - (target.height > viewport.height ? Bar_Thickness : 0),
                        viewport.height - (target.width > viewport.width ? Bar_Thickness : 0)};
    const auto pixel = pointer_ && clear.Contains(*pointer_) ? placement.Pixel_At(*pointer_) : std::nullopt;
    {
        const Y_Bracket bracket(this, "Image_Window::Redraw");
        Y_Current_Surface().Fill({0, 0, viewport.width, viewport.height}, (Bar_Colour - 20).Packed());
        Y_Current_Surface().Set_Clip(clear);
        Draw_Image(placement);
        if (pixel) Draw_Pixel_Cursor(placement.Pixel_Rect(*pixel));
        Draw_Letters(Inset(clear, Theme::Margin));
        Draw_Overlay(Inset(clear, Theme::Margin));
        Y_Clip_Reset();
        Draw_Status(pixel);
    }
    Draw_Bar(horizontal_bar_, {0, clear.height, clear.width - 1, Bar_Thickness - 1}, -target.x, target.width,
             viewport.width);
    Draw_Bar(vertical_bar_, {clear.width, 0, Bar_Thickness - 1, clear.height - 1},
             target.y + target.height - viewport.height, target.height, viewport.height);
}

void Image_Window::Draw_Image(const Placement& placement) {
    const Surface& surface = Y_Current_Surface();
    surface.Fill(surface.Visible_Area(), Backdrop);
    const Rect target = placement.target;
    const Size shown = {std::min(target.width, bitmap_.size.width), std::min(target.height, bitmap_.size.height)};
    if (shown == bitmap_.size) return bitmap_.Draw(surface, target);
    if (shown != reduced_.size) reduced_ = bitmap_.Reduced(shown);
    reduced_.Draw(surface, target);
}

void Image_Window::Draw_Pixel_Cursor(Rect pixel) const {
    // Clear of the pixel itself, whose grey the user wants to see.
    const Rect frame = Inset(pixel, std::min(pixel.width, pixel.height) < 6 ? -4 : -1);
    const Surface& surface = Y_Current_Surface();
    for (const int y : {frame.y, frame.y + frame.height - 1}) surface.Fill({frame.x, y, frame.width, 1}, Cursor_Colour);
    for (const int x : {frame.x, frame.x + frame.width - 1}) surface.Fill({x, frame.y, 1, frame.height}, Cursor_Colour);
}

void Image_Window::Draw_Letters(Rect area) const {
    const auto letters = Image_Orientation_Letters(*session_.Image());
    if (!letters) return;
    const Font& font = Text_Font(true);
    // Each lies 0, 1 or 2 halves of the way across and down.
    const auto draw = [&](const std::string& text, int across, int down) {
        if (text.empty()) return;
        const Point corner = {area.x + (area.width - font.Text_Width(text)) * across / 2,
                              area.y + (area.height - font.Line_Height()) * down / 2};
        Draw_Plate({corner.x, corner.y, font.Text_Width(text), font.Line_Height()});
        Y_Current_Surface().Text(font, corner, text, Letter_Colour);
    };
    draw(letters->left, 0, 1);
    draw(letters->right, 2, 1);
    draw(letters->top, 1, 0);
    draw(letters->bottom, 1, 2);
}

void Image_Window::Draw_Overlay(Rect area) const {
    if (!session_.Page()) return;
    const auto [upper, lower] = Overlay_Text(*session_.Image(), *session_.Page());
    // Above and below the orientation letters in the middle; inside those at the top and the bottom, which a long line
    // could reach.
    const int line = Text_Font().Line_Height();
    const int edge = Has(session_.Image()->image_flags, Image_Flag::Direction_H_Given) ? line + Theme::Gap : 0;
    const int height = area.height / 2 - line - edge;
    Draw_Block(upper, {area.x, area.y + edge, area.width, height}, false);
    Draw_Block(lower, {area.x, area.y + area.height - edge - height, area.width, height}, true);
}

void Image_Window::Draw_Block(Overlay_Block block, Rect area, bool at_bottom) const {
    const Font &font = Text_Font(), &bold = Text_Font(true);
    const int pitch = font.Line_Height() + 1;
    if (block.lines.empty()) block.lines = {{"not given", ""}};
    block.lines.resize(std::min<size_t>(block.lines.size(), std::max(area.height / pitch - 1, 0)));

    int indent = 0, width = bold.Text_Width(block.title);
    for (const auto& [label, value] : block.lines) indent = std::max(indent, font.Text_Width(label) + Theme::Margin);
    for (auto& [label, value] : block.lines) {
        value = Elided(font, value, area.width - indent);
        width = std::max(width, indent + font.Text_Width(value));
    }
    const int height = pitch * static_cast<int>(block.lines.size() + 1);
    int y = at_bottom ? area.y + area.height - height : area.y;

    const Surface& surface = Y_Current_Surface();
    Draw_Plate({area.x, y, width, height});
    surface.Text(bold, {area.x, y}, block.title, Title_Colour);
    for (const auto& [label, value] : block.lines) {
        y += pitch;
        surface.Text(font, {area.x, y}, label, Label_Colour);
        surface.Text(font, {area.x + indent, y}, value, Value_Colour);
    }
}

void Image_Window::Draw_Status(std::optional<Point> pixel) const {
    const Image_Header& ima = *session_.Image();
    const Size size = Client_Size();
    const Surface& surface = Y_Current_Surface();
    const Font& font = Text_Font();
    surface.Fill({0, size.height - Status_Height, size.width, Status_Height}, Status_Ground);

    const int y = size.height - (Status_Height + font.Line_Height()) / 2;
    int x = Theme::Margin;
    const auto field = [&](const std::string& text, Color colour, std::string_view widest) {
        surface.Text(font, {x, y}, text, colour);
        x += std::max(font.Text_Width(text), font.Text_Width(widest)) + 2 * Theme::Margin;
    };
    if (pixel) {
        field(String_Format("x %d  y %d", pixel->x, pixel->y), Label_Colour, "x 000  y 000");
        field(Elided(font, Pixel_Value_Text(ima, *pixel), size.width / 2), Value_Colour, "-0000 HU");
        field(Pixel_Position_Text(ima, *pixel), Label_Colour, "");
    }

    // The readout comes first where there is no room for both.
    const std::string count = String_Format("%zu / %zu", session_.Current() + 1, session_.Count());
    // In the terms of the limits beside the control window's sliders.
    const Grey_Range limits = session_.Grey_Limits();
    const double step = Image_Value_Step(ima);
    const std::string levels = "W " + Grey_Level_Text(limits, mapped_window_.Width(), step) + "  L " +
                               Grey_Level_Text(limits, mapped_window_.Centre(), step);
    const std::string both = session_.Shows_Grey() ? levels + "      " + count : count;
    for (const std::string& text : {both, count}) {
        const int left = size.width - Theme::Margin - font.Text_Width(text);
        if (left >= x) return surface.Text(font, {left, y}, text, Label_Colour);
    }
}

void Image_Window::Draw_Bar(Valuators& bar, Rect place, int start, int length, int room) {
    Place(bar, length > room ? place : Rect{});
    if (bar.Inert()) return;
    bar.Init(this);
    bar.Larg_Adjust(static_cast<float>(room), static_cast<float>(length));
    Place(bar, place);
    Show_State(bar, {0, static_cast<double>(length - room), static_cast<double>(start)});
}

}  // namespace pelm
