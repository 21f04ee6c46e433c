#pragma once

#include <cstdint>

namespace pelm {

/// A drawing colour, 0x00BBGGRR. Drawing ignores the top byte.
using Color = uint32_t;

/// A pixel of a picture, 0xAARRGGBB: the bytes blue, green, red and weight.
using Pixel = uint32_t;

constexpr Color Rgb(uint8_t red, uint8_t green, uint8_t blue) { return red | green << 8 | blue << 16; }

/// Turns a `Color` into a `Pixel`, and back.
constexpr uint32_t Swap_Red_Blue(uint32_t value) {
    return (value & 0xFF00FF00) | (value & 0xFF) << 16 | (value >> 16 & 0xFF);
}

}  // namespace pelm
