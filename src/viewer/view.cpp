#include "viewer/view.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers.h"

namespace pelm {
namespace {

constexpr double Most_Aspect = 1000;

bool Is_Usable(float length) { return Is_Set(length) && std::isfinite(length) && length > 0; }

int Rounded(double value) { return Saturate<int>(std::round(value)); }

int Start(int length, int room, double centre) {
    return length <= room ? (room - length) / 2 : std::clamp(Rounded(room / 2.0 - centre * length), room - length, 0);
}

double Centre(int start, int length, int room) {
    return length <= room ? 0.5 : (room / 2.0 - std::clamp(start, room - length, 0)) / length;
}

}  // namespace

double Image_Pixel_Aspect(const Image_Header& ima) {
    const Vect& spacing = ima.g1.spacing;
    const bool has_lengths =
        Is_Usable(spacing.x) && Is_Usable(spacing.y) && !Has(ima.g1.orient_code, Orient_Code::Sector);
    const double stated = Is_Usable(ima.g4.pixel_aspect) ? ima.g4.pixel_aspect : 1;
    return std::clamp(has_lengths ? double{spacing.y} / spacing.x : stated, 1 / Most_Aspect, Most_Aspect);
}

Placement::Placement(const Image_Header& ima, const View& view, Size window)
    : image{ima.x, ima.y}, viewport(window), zoom(view.zoom) {
    const double width = image.width, height = image.height * Image_Pixel_Aspect(ima);
    const double fit = std::min(viewport.width / width, viewport.height / height);
    fitted_width = width * fit;
    fitted_height = height * fit;
    target.width = std::max(Rounded(fitted_width * zoom), 1);
    target.height = std::max(Rounded(fitted_height * zoom), 1);
    target.x = Start(target.width, viewport.width, view.centre_x);
    target.y = Start(target.height, viewport.height, view.centre_y);
}

View Placement::Panned(int dx, int dy) const {
    return {zoom, Centre(target.x + dx, target.width, viewport.width),
            Centre(target.y + dy, target.height, viewport.height)};
}

View Placement::Zoomed(double new_zoom, Point about) const {
    // Where the middle of the pointer's pixel lies across the image stays; the image grows or shrinks around it.
    const auto start = [&](int from, int length, double fitted, int at) {
        const int grown = std::max(Rounded(fitted * new_zoom), 1);
        const double middle = at + 0.5;
        return std::pair(Rounded(middle - (middle - from) * (static_cast<double>(grown) / length) - 0.5), grown);
    };
    const auto [x, width] = start(target.x, target.width, fitted_width, about.x);
    const auto [y, height] = start(target.y, target.height, fitted_height, about.y);
    return {new_zoom, Centre(x, width, viewport.width), Centre(y, height, viewport.height)};
}

std::optional<Point> Placement::Pixel_At(Point point) const {
    if (!Intersection(target, {0, 0, viewport.width, viewport.height}).Contains(point)) return std::nullopt;
    return Point{static_cast<int>(Pixel_Under(point.x - target.x, image.width, target.width)),
                 static_cast<int>(Pixel_Under(point.y - target.y, image.height, target.height))};
}

Rect Placement::Pixel_Rect(Point pixel) const {
    const int left = First_Cell(pixel.x, image.width, target.width);
    const int top = First_Cell(pixel.y, image.height, target.height);
    return {target.x + left, target.y + top, std::max(First_Cell(pixel.x + 1, image.width, target.width) - left, 1),
            std::max(First_Cell(pixel.y + 1, image.height, target.height) - top, 1)};
}

}  // namespace pelm
