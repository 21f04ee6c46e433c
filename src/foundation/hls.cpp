#include "foundation/hls.h"

#include <algorithm>

namespace pelm {

float HLS_Value(float low, float high, float degrees) {
    if (degrees > 360) {
        degrees -= 360;
    } else if (degrees < 0) {
        degrees += 360;
    }
    if (degrees < 60) return low + (high - low) * degrees / 60;
    if (degrees < 180) return high;
    if (degrees < 240) return low + (high - low) * (240 - degrees) / 60;
    return low;
}

Unit_RGB HLS_To_RGB(Unit_HLS colour) {
    const auto [hue, lightness, saturation] = colour;
    if (saturation == 0) return {lightness, lightness, lightness};
    const float high =
        lightness <= 0.5f ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const float low = 2 * lightness - high;
    const float degrees = 360 * hue;
    return {HLS_Value(low, high, degrees + 120), HLS_Value(low, high, degrees), HLS_Value(low, high, degrees - 120)};
}

Unit_HLS RGB_To_HLS(Unit_RGB colour) {
    const auto [red, green, blue] = colour;
    const auto [low, high] = std::minmax({red, green, blue});
    const float lightness = (low + high) / 2;
    if (low == high) return {0, lightness, 0};

    const float spread = high - low;
    const float saturation = spread / (lightness <= 0.5f ? low + high : 2 - low - high);
    const float sixths = red == high     ? (green - blue) / spread
                         : green == high ? 2 + (blue - red) / spread
                                         : 4 + (red - green) / spread;
    return {(sixths < 0 ? sixths + 6 : sixths) / 6, lightness, saturation};
}

}  // namespace pelm
