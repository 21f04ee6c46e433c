#pragma once

#include <optional>
#include <string>

#include "image/image_header.h"

// Grey levels are real values, after slope and intercept, since those may differ from one image of a series to the
// next.

namespace pelm {

/// The range of an image or a series; as a window, the values that show as black and as white.
struct Grey_Range {
    double low = 0;
    double high = 0;

    double Width() const { return high - low; }
    double Centre() const { return (low + high) / 2; }
    bool operator==(const Grey_Range&) const = default;
};

/// Slope and intercept, with harmless ones in place of those that cannot be used.
struct Rescale {
    explicit Rescale(const Image_Header& ima);

    double Real(double stored) const { return stored * slope + intercept; }
    double Stored(double real) const { return (real - intercept) / slope; }

    double slope;
    double intercept;
};

/// The range of a grey image's pixels.
Grey_Range Image_Grey_Range(const Image_Header& ima);

/// A range of one value, widened around it: as a window it shows that value mid-grey, and its ends have room to move.
Grey_Range Grey_Range_With_Width(Grey_Range range);

/// Sets `series_min` and `series_max` to the pixel values at which this image reaches the ends of the range.
void Image_Set_Series_Range(Image_Header& ima, Grey_Range range);

/// The window that the header asks for, if any.
std::optional<Grey_Range> Image_Header_Window(const Image_Header& ima);

/// The real value of a pixel of a grey image, at the precision of the file; nothing for padding or outside the image.
std::optional<double> Image_Real_Value(const Image_Header& ima, int column, int row);

/// How far apart the real values of an image's pixels lie: its slope for stored integers, 0 for real samples.
double Image_Value_Step(const Image_Header& ima);

/// A level as the grey-window controls show it. With a step, to the decimals that resolve it, so that integers read as
/// integers. Without one, with the decimals that the limits' width calls for, and never fewer than the value's first
/// two digits need, so that a small value such as -0.5 does not show as "-0".
std::string Grey_Level_Text(Grey_Range limits, double level, double step = 0);

/// Whether low values show as white.
bool Image_Shows_Inverted(const Image_Header& ima);

}  // namespace pelm
