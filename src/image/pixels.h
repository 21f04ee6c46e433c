#pragma once

#include <cstdint>
#include <span>

#include "image/image_header.h"

// One integer per pixel, whatever its type, bit layout and float mapping. A colour pixel is packed as R, G, B, A from
// the lowest byte up. Pixel (i, j, k, l) is in column i and row j of slice k at time point l.

namespace pelm {

/// Whether `data` holds all the pixels that the record's dimensions and type call for.
bool Image_Has_All_Pixels(const Image_Header& ima);

/// 0 for a record without pixels; `pix_fill` outside the image, for an unknown type and for a buffer that is too short.
/// Unsigned 32-bit values come back halved, so that they fit.
int32_t Image_Get_Pixel(const Image_Header& ima, int i, int j, int k = 0, int l = 0);

/// The same for the pixels from index `first` on, many times faster than one by one.
void Image_Get_Pixels(const Image_Header& ima, uint64_t first, std::span<int32_t> values);

/// The wrapping sum of all pixel values.
uint32_t Image_Pixel_Sum(const Image_Header& ima);

/// The real value behind a pixel value; that of its grey for a colour or palette type.
float Image_Pixel_Rescale(int32_t raw, Pixel_Type type, float intercept, float slope);

/// The luminance of a packed colour, or the index of a palette pixel.
int32_t Image_Pixel_Grey(int32_t value, Pixel_Type type);

/// The bytes of a pixel in a buffer of the record's dimensions; empty outside the image or the buffer.
std::span<uint8_t> Image_Pixel_Address(const Image_Header& ima, std::span<uint8_t> buffer, uint8_t bytes_per_pixel,
                                       int i, int j, int k = 0, int l = 0);

/// Stores the low bytes of `value` in an integer, palette or 8-bit colour pixel; pixels of other types stay as they
/// are. False outside the image and without pixels.
[[nodiscard]] bool Image_Set_Pixel(Image_Header& ima, int i, int j, int k, int l, int32_t value);

/// A byte of `data_aux`; 0, or false, outside the image and without an overlay.
uint8_t Image_Get_Overlay(const Image_Header& ima, int i, int j, int k = 0, int l = 0);
[[nodiscard]] bool Image_Set_Overlay(Image_Header& ima, int i, int j, int k, int l, uint8_t value);

}  // namespace pelm
