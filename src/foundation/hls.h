#pragma once

// The hue, lightness and saturation model of Foley and van Dam. Every component runs from 0 to 1, the hue too.

namespace pelm {

struct Unit_RGB {
    float red, green, blue;
};

struct Unit_HLS {
    float hue, lightness, saturation;
};

Unit_RGB HLS_To_RGB(Unit_HLS colour);
Unit_HLS RGB_To_HLS(Unit_RGB colour);

/// One channel, between its lowest and highest level, at a hue in degrees that is at most one turn out of range.
float HLS_Value(float low, float high, float degrees);

}  // namespace pelm
