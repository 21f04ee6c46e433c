#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "platform/color.h"
#include "platform/font.h"
#include "platform/geometry.h"
#include "platform/window_handle.h"

namespace pelm {

/// Someone else's pixels, top row first. Drawing ignores their fourth byte.
struct Picture_View {
    std::span<const Pixel> pixels;
    Size size;
};

using Palette = std::array<Pixel, 256>;

/// The same with a byte for each pixel, which chooses an entry of the palette.
struct Indexed_View {
    std::span<const uint8_t> pixels;
    Size size;
    const Palette& palette;
};

/// Draws on the client area of a window, in device pixels: the origin at the upper left, y down. What is drawn stays,
/// and reaches the screen when the message loop next runs. On a surface that is not valid, drawing does nothing.
class Surface {
public:
    Surface() = default;
    explicit Surface(Window_Handle window) : window_(window) {}

    /// Whether its window exists.
    bool Valid() const;
    Size Client_Size() const;

    /// Lets go of the window; false when there was none.
    [[nodiscard]] bool Release();

    void Set_Clip(Rect area) { clip_ = area; }
    void Reset_Clip() { clip_.reset(); }

    /// Where drawing shows: the client area within the clip rectangle.
    Rect Visible_Area() const;

    void Fill(Rect area, Color color) const;

    /// Mixes the colour into what is there: a weight of 255 covers it, 0 leaves it.
    void Tint(Rect area, Color color, uint8_t weight) const;

    /// A line leaves out its end point, where the next one starts. Width 0 means one pixel.
    void Move_To(Point point) { pen_ = point; }
    void Line_To(Point end, int width, Color color);

    /// Filled, with a one-pixel outline through the corners.
    void Polygon(std::span<const Point> corners, Color color) const;

    /// One line on a transparent background; `corner` is the upper left of its first cell.
    void Text(const Font& font, Point corner, std::string_view text, Color color) const;

    /// Copies a part of a picture. What lies outside the picture is left out.
    void Copy(const Picture_View& picture, Rect part, Point corner) const {
        Stretch(picture, part, {corner.x, corner.y, part.width, part.height});
    }

    /// The same, scaled to fill `target`: each pixel shows the one under its centre. The cost is that of the visible
    /// part of the target, however large the rest.
    void Stretch(const Picture_View& picture, Rect part, Rect target) const;
    void Stretch(const Indexed_View& picture, Rect part, Rect target) const;

    /// The colour of a pixel; nothing outside the client area.
    std::optional<Color> Color_At(Point point) const;

private:
    Window_Handle window_ = nullptr;
    std::optional<Rect> clip_;
    Point pen_;
};

}  // namespace pelm
