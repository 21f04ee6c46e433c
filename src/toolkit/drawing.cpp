#include "toolkit/drawing.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "foundation/allocate.h"
#include "foundation/message.h"
#include "platform/pointer.h"

namespace pelm {

std::optional<Recursive_Lock> Y_Lock;
Color Y_Color = 0;

namespace {

constexpr int Tab_Characters = 4;
constexpr int Default_Points = 12;
constexpr int Bold_Weight = 700;

Point recorded_pointer;  // screen pixels
bool font_failure_reported = false;

// What `Y_Lock` guards: the open bracket, and the font surface with its holder.
struct Bracket_State {
    Window_Handle window = nullptr;
    Surface surface;
    int top = 0;  ///< the logical y of the top row
    Color text_color = 0;
};
Bracket_State current;

Surface font_surface;
std::string font_surface_holder;

void Enter_Lock() {
    if (!Y_Lock) Y_Lock.emplace();
    Y_Lock->Enter();
}

void Leave_Lock() {
    if (Y_Lock) Y_Lock->Leave();
}

const char* Name_Of(const char* caller) { return caller ? caller : "---"; }

/// From logical units to device pixels, and back.
Point Flip(Point point) { return {point.x, current.top - point.y}; }

Rect To_Device(int x1, int y1, int x2, int y2) {
    return {std::min(x1, x2), current.top - std::max(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1)};
}

/// Calls `visit(x, piece)` for the pieces between the tabs, and gives the x at which the text ends.
int Walk_Tabs(const Font& font, int x, std::string_view text, int origin, auto visit) {
    for (size_t tab; (tab = text.find('\t')) != std::string_view::npos; text.remove_prefix(tab + 1)) {
        visit(x, text.substr(0, tab));
        x += font.Text_Width(text.substr(0, tab));
        const int distance = std::max(Tab_Characters * font.Average_Width(), 1);
        x += distance - ((x - origin) % distance + distance) % distance;
    }
    visit(x, text);
    return x + font.Text_Width(text);
}

}  // namespace

void Y_setup(Window_Handle window, const Rect*, const char* caller) {
    Enter_Lock();
    const Surface surface(window);
    if (!surface.Valid()) Error_Fct(window, Level::Trace_1, "Y_setup(%s) GetDC failed", Name_Of(caller));
    current = {window, surface, surface.Client_Size().height - 1};
}

void Y_release() {
    Bracket_State closed = std::exchange(current, {});
    if (!closed.surface.Release()) Error_Fct(closed.window, Level::Trace_1, "Y_release() Failed!");
    Leave_Lock();
}

Window_Handle Y_Current_Window() { return current.window; }
Surface& Y_Current_Surface() { return current.surface; }

void Y_Set_Cursor_Pos(int x, int y) {
    recorded_pointer = x == 0 && y == 0 ? Pointer_Position() : Client_To_Screen(current.window, {x, y});
}

Point Y_Get_Cursor_Pos() { return Flip(Screen_To_Client(current.window, recorded_pointer)); }

void Y_Move_Cursor_Pos(int dx, int dy) {
    recorded_pointer = {recorded_pointer.x + dx, recorded_pointer.y + dy};
    Pointer_Move(recorded_pointer);
}

void Y_Fill_Rect(int x1, int y1, int x2, int y2) { current.surface.Fill(To_Device(x1, y1, x2, y2), Y_Color); }

void Y_Polygon(std::span<const Point> corners) {
    std::vector<Point> device;
    for (const Point corner : corners) device.push_back(Flip(corner));
    current.surface.Polygon(device, Y_Color);
}

void Y_Move_To(int x, int y) { current.surface.Move_To(Flip({x, y})); }
void Y_Line_To(int x, int y, int pen_width) { current.surface.Line_To(Flip({x, y}), pen_width, Y_Color); }

void Y_Polyline(std::initializer_list<Point> points) {
    for (const Point& point : points) {
        if (&point == points.begin()) {
            Y_Move_To(point.x, point.y);
        } else {
            Y_Line_To(point.x, point.y);
        }
    }
}

void Y_Frame_Rect(int x1, int y1, int x2, int y2) { Y_Polyline({{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}}); }

Pixel Blend_Pixel(Pixel pixel, Pixel background) {
    const uint32_t weight = pixel >> 24;
    Pixel result = 0xFF000000;
    for (const int shift : {0, 8, 16}) {
        result |= ((pixel >> shift & 0xFF) * weight + (background >> shift & 0xFF) * (255 - weight)) / 255 << shift;
    }
    return result;
}

void draw_image(const Picture_View& picture, Point at, Rect part, Color background) {
    const Rect from_top = {part.x, picture.size.height - part.y - part.height, part.width, part.height};
    const Point corner = Flip({at.x, at.y + part.height - 1});
    if (background == 0) return current.surface.Copy(picture, from_top, corner);

    auto blended = Allocate<Pixel>(current.window, "pixels", {picture.pixels.size()});
    if (!blended) {
        Error_Fct(current.window, Level::Trace_1, "draw_image() failed in new");
        return;
    }
    std::transform(picture.pixels.begin(), picture.pixels.end(), blended->begin(),
                   [under = Swap_Red_Blue(background)](Pixel pixel) { return Blend_Pixel(pixel, under); });
    current.surface.Copy({*blended, picture.size}, from_top, corner);
}

void Y_Clip_Rect(int x, int y, int width, int height) {
    current.surface.Set_Clip(To_Device(x, y, x + width, y + height));
}

void Y_Clip_Reset() { current.surface.Reset_Clip(); }

void Y_Text_Color(Color color) { current.text_color = color; }
int Y_Text_Height(const Font& font) { return font.Line_Height(); }

int Y_Text_Width(const Font& font, std::string_view text) {
    const auto tabs = static_cast<int>(std::count(text.begin(), text.end(), '\t'));
    return font.Text_Width(text) + (tabs > 0 ? tabs * (Tab_Characters - 1) * font.Average_Width() : 0);
}

void Y_Text_Out(const Font& font, int x, int y, std::string_view text, int tab_origin) {
    const int top = y + font.Line_Height();
    Walk_Tabs(font, x, text, tab_origin, [&](int left, std::string_view piece) {
        current.surface.Text(font, Flip({left, top}), piece, current.text_color);
    });
}

int Y_Tabbed_Width(const Font& font, std::string_view text) {
    return Walk_Tabs(font, 0, text, 0, [](int, std::string_view) {});
}

Font Y_Create_Font(Window_Handle window, std::string_view face, std::string_view weight, std::string_view style,
                   int size) {
    if (face.empty() && weight.empty() && style.empty() && size == 0) return {};

    const std::string name(face.empty() ? "Arial" : face);
    const int height = Saturate<int>(int64_t{size > 0 ? size : Default_Points} * 4 / 3);
    const bool bold = weight == "bold";
    const Surface* surface = Y_GetDC(window, "Y_Create_Font");
    const auto font = Font::Create(name, height, bold, style == "i" || style == "o");
    Y_ReleaseDC(window, surface);

    if (!font && !std::exchange(font_failure_reported, true)) {
        Error_Fct(window, Level::Error_Log, "WARNING: in Y_Create_Font()");
        Error_Fct(window, Level::Error_Log, "Unable to allocate font:(name:%s height:%d weight:%d )", name.c_str(),
                  -height, bold ? Bold_Weight : 0);
    }
    return font.value_or(Font());
}

void Y_Delete_Font(Window_Handle, Font& font) { font = {}; }

Surface* Y_GetDC(Window_Handle window, const char* caller) {
    Enter_Lock();
    if (font_surface.Valid()) {
        Error_Fct(window, Level::Trace_1, "Y_GetDC(%s) DC not released! (prev=%s)", Name_Of(caller),
                  font_surface_holder.c_str());
    }
    font_surface = Surface(window);
    font_surface_holder = Name_Of(caller);
    if (font_surface.Valid()) return &font_surface;

    Error_Fct(window, Level::Trace_1, "Y_GetDC() GetDC failed (window:%08X)",
              static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
    return nullptr;
}

void Y_ReleaseDC(Window_Handle window, const Surface* surface) {
    const Surface* held = font_surface.Valid() ? &font_surface : nullptr;
    if (surface != held) Error_Fct(window, Level::Trace_1, "Y_ReleaseDC() wrong DC!");
    if (!font_surface.Release()) Error_Fct(window, Level::Trace_1, "Y_ReleaseDC() Failed!");
    Leave_Lock();
}

}  // namespace pelm
