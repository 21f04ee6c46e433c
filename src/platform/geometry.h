#pragma once

#include <algorithm>
#include <cstdint>

namespace pelm {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

/// `width` by `height` pixels from the corner with the smallest coordinates.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr bool Empty() const { return width < 1 || height < 1; }
    constexpr bool Contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

/// What two rectangles share; it may be empty.
constexpr Rect Intersection(Rect a, Rect b) {
    const int x = std::max(a.x, b.x);
    const int y = std::max(a.y, b.y);
    return {x, y, std::max(std::min(a.x + a.width, b.x + b.width) - x, 0),
            std::max(std::min(a.y + a.height, b.y + b.height) - y, 0)};
}

/// With `count` pixels laid over a length of `cells` others, the one under the centre of `cell`.
constexpr int64_t Pixel_Under(int64_t cell, int64_t count, int64_t cells) {
    return (2 * cell + 1) * count / (2 * cells);
}

/// The first cell whose centre lies over `pixel` or a later one.
constexpr int First_Cell(int64_t pixel, int64_t count, int64_t cells) {
    return static_cast<int>((2 * pixel * cells + count - 1) / (2 * count));
}

}  // namespace pelm
