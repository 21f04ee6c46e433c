#include "platform/surface.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/qt/display.h"

namespace pelm {
namespace {

constexpr Pixel Opaque = 0xFF000000;

Pixel To_Pixel(Color color) { return Swap_Red_Blue(color) | Opaque; }
Pixel* Row(QImage& image, int y) { return reinterpret_cast<Pixel*>(image.scanLine(y)); }

/// The rectangle that holds the points, with a margin on every side.
Rect Bounds(std::span<const Point> points, int margin) {
    Point low = points.front(), high = low;
    for (const Point point : points) {
        low = {std::min(low.x, point.x), std::min(low.y, point.y)};
        high = {std::max(high.x, point.x), std::max(high.y, point.y)};
    }
    return {low.x - margin, low.y - margin, high.x - low.x + 1 + 2 * margin, high.y - low.y + 1 + 2 * margin};
}

/// Bevels depend on exactly which pixels a line sets, so thin lines are not left to Qt.
void Thin_Line(QImage& image, Rect visible, Point from, Point to, Pixel pixel) {
    const int dx = std::abs(to.x - from.x), step_x = from.x < to.x ? 1 : -1;
    const int dy = std::abs(to.y - from.y), step_y = from.y < to.y ? 1 : -1;
    for (int64_t error = dx - dy; from != to;) {
        if (visible.Contains(from)) Row(image, from.y)[from.x] = pixel;
        const int64_t twice = 2 * error;
        if (twice > -dy) error -= dy, from.x += step_x;
        if (twice < dx) error += dx, from.y += step_y;
    }
}

class Clipped_Painter : public QPainter {
public:
    Clipped_Painter(QImage* image, Rect area) : QPainter(image) {
        setClipRect(area.x, area.y, area.width, area.height);
    }
};

void Stretch_With(Window_Handle window, Rect visible, const auto& picture, Rect part, Rect target, auto to_pixel) {
    const auto [width, height] = picture.size;
    if (part.Empty() || width < 1 || std::cmp_less(picture.pixels.size(), int64_t{width} * height)) return;
    const Rect area = Intersection(target, visible);
    QImage* image = Client_Image_To_Change(window, area);
    if (!image) return;

    // The source columns only rise, so those inside the picture are one run, which starts at `left`.
    std::vector<int> columns;
    int left = area.x;
    for (int x = area.x; x < area.x + area.width; ++x) {
        const int64_t column = part.x + Pixel_Under(int64_t{x} - target.x, part.width, target.width);
        if (column < 0) left = x + 1;
        if (column >= 0 && column < width) columns.push_back(static_cast<int>(column));
    }
    for (int y = area.y; y < area.y + area.height; ++y) {
        const int64_t row = part.y + Pixel_Under(int64_t{y} - target.y, part.height, target.height);
        if (row < 0 || row >= height) continue;
        const auto* from = picture.pixels.data() + row * width;
        Pixel* to = Row(*image, y) + left;
        for (const int column : std::span(columns)) *to++ = to_pixel(from[column]) | Opaque;
    }
}

}  // namespace

bool Surface::Valid() const { return Client_Widget(window_) != nullptr; }

Size Surface::Client_Size() const {
    const QImage* image = Client_Image(window_);
    return image ? Size{image->width(), image->height()} : Size{};
}

bool Surface::Release() { return std::exchange(*this, {}).Valid(); }

Rect Surface::Visible_Area() const {
    const Size size = Client_Size();
    const Rect client = {0, 0, size.width, size.height};
    return Intersection(client, clip_.value_or(client));
}

void Surface::Fill(Rect area, Color color) const {
    area = Intersection(area, Visible_Area());
    if (QImage* image = Client_Image_To_Change(window_, area)) {
        QPainter(image).fillRect(area.x, area.y, area.width, area.height, QColor(To_Pixel(color)));
    }
}

void Surface::Tint(Rect area, Color color, uint8_t weight) const {
    area = Intersection(area, Visible_Area());
    if (QImage* image = Client_Image_To_Change(window_, area)) {
        QColor tint(To_Pixel(color));
        tint.setAlpha(weight);
        QPainter(image).fillRect(area.x, area.y, area.width, area.height, tint);
    }
}

void Surface::Line_To(Point end, int width, Color color) {
    const Point ends[] = {std::exchange(pen_, end), end};
    const Rect area = Intersection(Bounds(ends, width > 1 ? width : 0), Visible_Area());
    QImage* image = Client_Image_To_Change(window_, area);
    if (!image) return;
    if (width <= 1) return Thin_Line(*image, area, ends[0], end, To_Pixel(color));

    Clipped_Painter painter(image, area);
    painter.setPen(QPen(QColor(To_Pixel(color)), width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(ends[0].x, ends[0].y, end.x, end.y);
}

void Surface::Polygon(std::span<const Point> corners, Color color) const {
    if (corners.empty()) return;
    const Rect area = Intersection(Bounds(corners, 0), Visible_Area());
    QImage* image = Client_Image_To_Change(window_, area);
    if (!image) return;

    QPolygonF centres;
    Point previous = corners.back();
    for (const Point corner : corners) {
        centres.append(QPointF(corner.x + 0.5, corner.y + 0.5));
        Thin_Line(*image, area, std::exchange(previous, corner), corner, To_Pixel(color));
    }
    Clipped_Painter painter(image, area);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(To_Pixel(color)));
    painter.drawPolygon(centres);
}

void Surface::Text(const Font& font, Point corner, std::string_view text, Color color) const {
    if (text.empty() || !Valid()) return;
    const QFont qt_font = To_Qt_Font(font);
    const QFontMetrics metrics(qt_font);
    const Rect visible = Visible_Area();
    const Rect area = Intersection({visible.x, corner.y, visible.width, metrics.height()}, visible);
    QImage* image = Client_Image_To_Change(window_, area);
    if (!image) return;

    Clipped_Painter painter(image, area);
    painter.setFont(qt_font);
    painter.setPen(QColor(To_Pixel(color)));
    painter.drawText(corner.x, corner.y + metrics.ascent(), To_Qt_Line(text));
}

void Surface::Stretch(const Picture_View& picture, Rect part, Rect target) const {
    Stretch_With(window_, Visible_Area(), picture, part, target, [](Pixel pixel) { return pixel; });
}

void Surface::Stretch(const Indexed_View& picture, Rect part, Rect target) const {
    Stretch_With(window_, Visible_Area(), picture, part, target, [&](uint8_t entry) { return picture.palette[entry]; });
}

std::optional<Color> Surface::Color_At(Point point) const {
    const QImage* image = Client_Image(window_);
    if (!image || !image->valid(point.x, point.y)) return std::nullopt;
    return Swap_Red_Blue(image->pixel(point.x, point.y) & ~Opaque);
}

}  // namespace pelm
