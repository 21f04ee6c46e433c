#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface.h"
#include "viewer/grey_levels.h"

// From an image's pixels to the screen's.

namespace pelm {

/// The palette entries that run from black to white.
inline constexpr int First_Grey = 11;
inline constexpr int Last_Grey = 245;

const Palette& Grey_Palette();

/// The palette entry at which a real value shows.
uint8_t Grey_Entry(double value, Grey_Range window, bool inverted);

/// The colour of a pixel value of a colour or palette image.
Color Image_Pixel_Colour(const Image_Header& ima, int32_t value);

/// A 2-D image as it is shown. One of the two arrays is filled; they keep their memory from one image to the next.
struct Bitmap {
    Size size;
    std::vector<uint8_t> greys;  ///< entries of `Grey_Palette`
    std::vector<Pixel> colours;

    /// Colour ignores the window, and padding is black. Without pixels or memory the bitmap is empty.
    void Map(Window_Handle context, const Image_Header& ima, Grey_Range window);

    /// A copy of a size that is nowhere larger. Each pixel is the mean of those that it covers, so thin lines stay.
    Bitmap Reduced(Size smaller) const;

    void Draw(const Surface& surface, Rect target) const;
};

}  // namespace pelm
