#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Decoding of BMP, GIF, PNG and JPEG files held in memory. It needs no display and prints nothing.

namespace pelm {

struct Picture_Size {
    int columns;
    int rows;
};

struct Picture_Outcome {
    bool decoded = false;
    std::string remark;  ///< why not, or else what the decoder noticed
};

/// Nothing when the bytes do not begin like a picture of those formats.
std::optional<Picture_Size> Picture_Measure(std::span<const uint8_t> file);

/// Fills `rgba` with four bytes a pixel, top row first. Fails when the picture is not of that size.
Picture_Outcome Picture_Decode(std::span<const uint8_t> file, Picture_Size size, std::span<uint8_t> rgba);

}  // namespace pelm
