#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "platform/color.h"
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/lock.h"
#include "platform/surface.h"
#include "platform/window_handle.h"

// The drawing state that all widgets share. Coordinates are logical: pixels from the lower left of the client area,
// y up. A `Rect` starts at its lower-left corner.

namespace pelm {

/// The drawing lock, held from `Y_setup` to `Y_release` and from `Y_GetDC` to `Y_ReleaseDC`: it guards what drawing
/// shares, the open bracket's window, surface and text colour, and the font surface and its holder. It is recursive,
/// since a font surface may be taken within a bracket, and it is made on first use.
extern std::optional<Recursive_Lock> Y_Lock;
inline bool Y_Lock_Made() { return Y_Lock.has_value(); }

/// The colour of fills, polygons and lines.
extern Color Y_Color;

/// Opens a drawing bracket, which the calls below need. Brackets are never nested. `device` is not used.
void Y_setup(Window_Handle window, const Rect* device = nullptr, const char* caller = nullptr);
void Y_release();

/// A drawing bracket that closes itself.
class Y_Bracket {
public:
    explicit Y_Bracket(Window_Handle window, const char* caller = nullptr) { Y_setup(window, nullptr, caller); }
    ~Y_Bracket() { Y_release(); }
    Y_Bracket(const Y_Bracket&) = delete;
    Y_Bracket& operator=(const Y_Bracket&) = delete;
};

/// The window of the open bracket, and its surface in device pixels; null and not valid outside a bracket.
Window_Handle Y_Current_Window();
Surface& Y_Current_Surface();

/// Records the pointer for the widgets, in client pixels as a mouse event has them. (0, 0) records the real pointer.
void Y_Set_Cursor_Pos(int x, int y);

/// The recorded pointer in logical units.
Point Y_Get_Cursor_Pos();

/// Moves the recorded pointer and the real one by screen pixels, y down. It needs no bracket.
void Y_Move_Cursor_Pos(int dx, int dy);

/// Fills left <= x < right and lower < y <= upper; the corners may come in either order.
void Y_Fill_Rect(int x1, int y1, int x2, int y2);

void Y_Polygon(std::span<const Point> corners);

/// A line leaves out its end point. Pen width 0 means one pixel.
void Y_Move_To(int x, int y);
void Y_Line_To(int x, int y, int pen_width = 0);

/// A one-pixel line through the points.
void Y_Polyline(std::initializer_list<Point> points);

/// A one-pixel outline through both corners.
void Y_Frame_Rect(int x1, int y1, int x2, int y2);

/// A pixel mixed over another by its weight: 255 shows the pixel, 0 the background. The result has full weight.
Pixel Blend_Pixel(Pixel pixel, Pixel background);

/// Draws `part` of a picture with its lower-left pixel at `at`; `part` counts from the picture's lower left.
/// With a `background` other than 0 each pixel is mixed over that colour by its weight.
void draw_image(const Picture_View& picture, Point at, Rect part, Color background = 0);

/// Limits drawing to the pixels that `Y_Fill_Rect(x, y, x + width, y + height)` covers.
void Y_Clip_Rect(int x, int y, int width, int height);
inline void Y_Clip_Rect(Rect area) { Y_Clip_Rect(area.x, area.y, area.width, area.height); }
void Y_Clip_Reset();

void Y_Text_Color(Color color);
int Y_Text_Height(const Font& font);

/// A tab counts as a blank and three average characters.
int Y_Text_Width(const Font& font, std::string_view text);

/// `y` is the lower edge of the line. Tab stops are four average characters apart, counted from `tab_origin`.
void Y_Text_Out(const Font& font, int x, int y, std::string_view text, int tab_origin = 0);

/// The width that `Y_Text_Out` takes when the tab stops count from the start of the text.
int Y_Tabbed_Width(const Font& font, std::string_view text);

/// `size` is in points (12 unless positive), `weight` may be "bold", `style` "i" or "o"; the default face is Arial.
/// With nothing given, or when it fails, the result is the stock font.
Font Y_Create_Font(Window_Handle window, std::string_view face, std::string_view weight, std::string_view style,
                   int size);
void Y_Delete_Font(Window_Handle window, Font& font);

/// A second surface, which may be taken inside a bracket. The lock is held until `Y_ReleaseDC`. Null on failure.
Surface* Y_GetDC(Window_Handle window, const char* caller = nullptr);
void Y_ReleaseDC(Window_Handle window, const Surface* surface);

}  // namespace pelm
