#pragma once

#include <array>
#include <cstdint>

// The built-in colours of DSR ultrasound images, which have a grey plane and often a colour plane over it.

namespace pelm {

/// Laid out like a four-byte pixel.
struct DSR_Color {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t threshold = 0;  ///< the colour covers only grey values below this

    bool operator==(const DSR_Color&) const = default;
};

using DSR_Color_Map = std::array<DSR_Color, 256>;

/// The first byte of a file's colour-map tag. Any value may occur; these have a map.
enum class DSR_Map_Code : uint8_t {
    Color_Flow_A = 0,
    Color_Flow_Z = 25,
    AQ_Blood = 84,
    AQ_Border = 85,
    CK_Systole_Dyskinesis = 86,
    CK_Systole = 87,
    CK_Expand_Dyskinesis = 88,
    CK_Expand = 89,
    CK_Contract = 90,
    CK_Contract_Dyskinesis = 91,
    Angio_Contrast_Y = 95,
    Angio_Contrast_Z = 96,
    Inverted_Color_Flow_A = 100,  ///< the same maps as those that are not inverted
    Inverted_Color_Flow_Z = 125,
};

/// The colour of each grey value: the echo ramp up to 199, then the annotation colours. The last two entries keep the
/// background colour that was set at the first call.
const DSR_Color_Map& DSR_Gray_Map_Get();

/// The colour of each value of the colour plane. A code without a map gives a warning and a default map.
DSR_Color_Map DSR_Color_Map_Get(DSR_Map_Code code);

}  // namespace pelm
