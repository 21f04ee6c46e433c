#include "viewer/grey_levels.h"

#include <algorithm>
#include <cmath>

#include "foundation/byte_order.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "image/pixel_view.h"

namespace pelm {
namespace {

/// The range of the stored values, where the pixel values are halves of them: each end of the halved range stands for
/// two stored values.
Grey_Range Stored_Range(const Image_Header& ima) {
    if (const auto range = Image_Stored_Range(ima))
        return {static_cast<double>(range->first), static_cast<double>(range->second)};
    constexpr double Step = Halved_View::Step;
    return {Step * ima.g2.pix_min, Step * ima.g2.pix_max + (Step - 1)};
}

}  // namespace

Rescale::Rescale(const Image_Header& ima)
    : slope(std::isnormal(ima.g2.slope) ? ima.g2.slope : 1),
      intercept(std::isfinite(ima.g2.intercept) ? ima.g2.intercept : 0) {}

Grey_Range Image_Grey_Range(const Image_Header& ima) {
    const Rescale rescale(ima);
    const double least = ima.g2.pix_min, most = ima.g2.pix_max;
    const Grey_Range stored = !Image_Values_Halved(ima) ? Grey_Range{least, most} : Stored_Range(ima);
    const double first = rescale.Real(stored.low), last = rescale.Real(stored.high);
    return {std::min(first, last), std::max(first, last)};
}

Grey_Range Grey_Range_With_Width(Grey_Range range) {
    if (range.Width() > 0) return range;
    // Relative to the value where a unit would vanish in its digits.
    const double half = std::max(1.0, std::abs(range.Centre()) * 1e-6);
    return {range.low - half, range.high + half};
}

void Image_Set_Series_Range(Image_Header& ima, Grey_Range range) {
    const auto pixel_value = [&](double real) {
        return Saturate<int32_t>(std::round(Rescale(ima).Stored(real)) /
                                 (Image_Values_Halved(ima) ? Halved_View::Step : 1));
    };
    ima.g2.series_min = std::min(pixel_value(range.low), pixel_value(range.high));
    ima.g2.series_max = std::max(pixel_value(range.low), pixel_value(range.high));
}

std::optional<Grey_Range> Image_Header_Window(const Image_Header& ima) {
    if (ima.g2.window_width <= 0) return std::nullopt;
    const double half = ima.g2.window_width / 2.0;
    return Grey_Range{ima.g2.window_center - half, ima.g2.window_center + half};
}

std::optional<double> Image_Real_Value(const Image_Header& ima, int column, int row) {
    if (column < 0 || column >= ima.x || row < 0 || row >= ima.y || !Image_Has_All_Pixels(ima)) return std::nullopt;
    const int32_t value = Image_Get_Pixel(ima, column, row);
    if (value == ima.g2.pix_fill && value != No_Fill) return std::nullopt;

    const size_t index = size_t{ima.x} * row + column;
    const Rescale rescale(ima);
    const auto stored = Unhalved_View(ima);
    double real = rescale.Real(stored ? static_cast<double>((*stored)[index]) : value);
    Visit_Floats(ima.g2, ima.data, [&](auto view) {
        // A double beyond single precision would read as infinite.
        const double sample = ima.g2.pix_type == Pixel_Type::Double
                                  ? Util_Read_Double(view.order, view.bytes + index * sizeof(double))
                                  : double{view.real(index)};
        // The mapping onto integers was folded into the slope in single precision, which would show in the digits.
        const double slope = rescale.slope * view.scale;
        real = (sample - view.offset) * (std::abs(slope - 1) < 1e-6 ? 1 : slope) + rescale.intercept;
    });
    return real;
}

bool Image_Shows_Inverted(const Image_Header& ima) { return ima.g2.pix_photometric.starts_with("MONOCHROME1"); }

double Image_Value_Step(const Image_Header& ima) {
    if (Is_Float(ima.g2.pix_type) || Is_Colour(ima.g2.pix_type)) return 0;
    const Rescale rescale(ima);
    // An intercept of -0.5 puts every value between two integers.
    double intercept_step = 1;
    for (int decimals = 0; decimals < 6; ++decimals, intercept_step /= 10) {
        const double scaled = rescale.intercept / intercept_step;
        if (std::abs(scaled - std::round(scaled)) < 1e-6) break;
    }
    return std::min(std::abs(rescale.slope), intercept_step);
}

std::string Grey_Level_Text(Grey_Range limits, double level, double step) {
    constexpr int Least_Digits = 2;
    constexpr int Most_Decimals = 9;
    constexpr double Zero_Within = 1e-6;  // of the width: what is left of a sum that should have been 0
    if (step > 0 && std::isfinite(level) && std::abs(level) < 1e15) {
        const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(step) - 1e-9)), 0, Most_Decimals);
        const std::string text = String_Format("%.*f", decimals, level);
        // Not "-0" for a level just below 0.
        return text.find_first_not_of("-0.") == std::string::npos ? String_Format("%.*f", decimals, 0.0) : text;
    }
    const double width = limits.Width();
    if (std::max(std::abs(limits.low), std::abs(limits.high)) >= 1e9 || !(width >= 0.1)) {
        return String_Format("%.3g", level);
    }
    const int decimals = width >= 100 ? 0 : width >= 10 ? 2 : 3;
    if (std::abs(level) <= Zero_Within * width) return String_Format("%.*f", decimals, 0.0);

    // The decimals that reach the value's second digit; those beyond the width's own are shown only if not 0.
    const int needed = Least_Digits - 1 - static_cast<int>(std::floor(std::log10(std::abs(level))));
    std::string text = String_Format("%.*f", std::clamp(needed, decimals, Most_Decimals), level);
    const size_t point = text.find('.');
    if (point == std::string::npos) return text;
    const size_t least = decimals > 0 ? point + 1 + static_cast<size_t>(decimals) : point;
    while (text.size() > least && (text.back() == '0' || text.back() == '.')) text.pop_back();
    return text;
}

}  // namespace pelm
