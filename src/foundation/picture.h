#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Small pictures for icons and widget faces. What is wrong with a file is only traced: the caller tells the user.

namespace pelm {

struct IGB_Image {
    std::vector<uint8_t> data;  ///< rows from the top
    int16_t x = 0;
    int16_t y = 0;
    int16_t pixel_size = 0;  ///< in bytes
};

struct IGB_Image_Layout {
    int16_t x = 0;
    int16_t y = 0;
    int16_t pixel_size = 0;
    int64_t data_offset = 0;
};

/// Reads the "key:value" header of an IGB picture. All three sizes are at least 1.
std::optional<IGB_Image_Layout> IGB_Read_Header(const std::string& path);

/// Reads an IGB picture, whose 4-byte pixels come out as R, G, B, A; or a TARGA one if the path ends in ".tga".
std::optional<IGB_Image> IGB_Read_Image(const std::string& path);

/// Reads an uncompressed, bottom-up TARGA picture of 24 or 32 bits as B, G, R, A. Of 24 bits, black is transparent.
std::optional<IGB_Image> TGA_Read_Image(const std::string& path);

inline void IGB_Image_Free(IGB_Image& picture) { picture.data = std::vector<uint8_t>(); }

}  // namespace pelm
