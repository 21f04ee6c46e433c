#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "image/image_header.h"
#include "platform/window_handle.h"

// The private compression of Philips CT scanners: byte runs over 16-bit differences.

namespace pelm {

/// Under this private creator, (07A1,1011) names the compression and (07A1,100A) holds the pixels.
inline constexpr std::string_view PMSCT_Creator = "ELSCINT1";
inline constexpr std::string_view PMSCT_Compression = "PMSCT_RLE1";

/// Tells a DICOM record where the value of (07A1,100A) lies, and moves it to this format's code.
void PMSCT_RLE1_Locate(Image_Header& ima, int32_t offset, int32_t size);

[[nodiscard]] bool PMSCT_RLE1_Read_Image(Window_Handle context, Image_Header& ima);

/// False when the stream holds fewer pixels.
[[nodiscard]] bool PMSCT_RLE1_Decode(const Bytes& stream, std::span<uint16_t> pixels);

}  // namespace pelm
