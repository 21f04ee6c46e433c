#pragma once

#include <optional>

#include "image/image_header.h"
#include "platform/geometry.h"

// Where an image lies in its window, in device pixels: the origin at the upper left, y down.

namespace pelm {

inline constexpr double Least_Zoom = 0.5;
inline constexpr double Most_Zoom = 32;

/// The user's choice, which holds for images of any size.
struct View {
    double zoom = 1;        ///< 1 fits the whole image into the window
    double centre_x = 0.5;  ///< the point in the middle of the window, as a fraction of the image
    double centre_y = 0.5;
};

/// The height of a pixel over its width; 1 unless the header gives a usable one.
double Image_Pixel_Aspect(const Image_Header& ima);

/// An image in a window. It is centred in a direction in which it fits, and otherwise leaves no gap at either edge.
struct Placement {
    Placement(const Image_Header& ima, const View& view, Size window);

    /// The view that shows the image moved by that much, as far as it can go.
    View Panned(int dx, int dy) const;

    /// The view at another zoom that keeps the point of the image under `about` where it is, as far as the edges let.
    View Zoomed(double new_zoom, Point about) const;

    /// The column and row at a point of the window.
    std::optional<Point> Pixel_At(Point point) const;

    /// The part of the window that a pixel covers; at least one device pixel.
    Rect Pixel_Rect(Point pixel) const;

    Size image;
    Size viewport;
    double zoom;
    Rect target;          ///< of the whole image
    double fitted_width;  ///< of the target at zoom 1, before rounding
    double fitted_height;
};

}  // namespace pelm
