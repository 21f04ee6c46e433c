#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <vector>

#include "image/image_header.h"
#include "platform/window_handle.h"

// Vendor compressions of which there is no public description. Their pixel readers say by name that the compression is
// not supported, and fail; a record of their formats that is not compressed is read.

namespace pelm {

[[nodiscard]] bool SPI_Read_Image(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool SPI_Read_Image_Lempel_Ziv(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool ISAC_Read_Image(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool SIENET_Read_Image(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool RICE_Read_Image(Window_Handle context, Image_Header& ima);

/// The storage of a compressed SPI record.
struct Storage_SPI {
    std::array<int32_t, 2> values{};
    std::vector<uint16_t> Huffman;
};

std::any SPI_Copy_Header(Window_Handle context, const Image_Header& source);
void SPI_Free_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
