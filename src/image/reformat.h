#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

/// What one 2-D image takes in a file, without its gap: in bits, and rounded up to bytes.
int64_t Image_Raw_Frame_Bits(const Image_Header& ima);
int64_t Image_Raw_Frame_Size(const Image_Header& ima);

/// The bytes that `Image_Read_Process` needs: every frame, each behind its `frame_gap`. Bit-packed frames follow one
/// another bit by bit, unless a gap or `ima_offset_vect` starts each on a byte. Nothing when 64 bits do not hold it or
/// the gap is negative.
std::optional<int64_t> Image_Raw_Size(const Image_Header& ima);

/// Turns pixels as a file holds them into what the accessors read: no gaps, whole samples in the machine's byte order,
/// colour interleaved as R, G, B, A. Floats and palette indexes only lose their gaps. Updates `pix_store` and
/// `pix_kind`. Reports a buffer that is too short. Move the buffer in, and most steps work in place.
std::optional<Buffer> Image_Read_Process(Window_Handle context, Image_Header& ima, Buffer raw);

/// The last line of most pixel readers: the result of `Image_Read_Process` becomes `data`.
[[nodiscard]] bool Image_Attach_Pixels(Window_Handle context, Image_Header& ima, Buffer raw);

/// The same for samples as the file stores them, which are the only ones whose bits above the high bit are masked.
[[nodiscard]] bool Image_Attach_Stored(Window_Handle context, Image_Header& ima, Buffer raw);

/// After the pixel read: widens the high bit and bits stored of grey values that a decoder wrote, so that the
/// accessors give each as it was written, whatever bits the file declared. Samples as stored keep their bits.
void Image_Hold_Decoded_Values(Window_Handle context, Image_Header& ima);

/// Colour is shown by the top byte of each sample, so this moves samples of fewer than 16 bits to the top of their
/// words.
void Image_Fill_Colour_Words(Image_Header& ima, Buffer& pixels);

/// The four ways in which files arrange two 12-bit values in three bytes.
using Sample_Pair = std::array<uint16_t, 2>;
Sample_Pair Image_Unpack_12_A(uint8_t b0, uint8_t b1, uint8_t b2);
Sample_Pair Image_Unpack_12_B(uint8_t b0, uint8_t b1, uint8_t b2);
Sample_Pair Image_Unpack_12_C(uint8_t b0, uint8_t b1, uint8_t b2);
Sample_Pair Image_Unpack_12_D(uint8_t b0, uint8_t b1, uint8_t b2);

}  // namespace pelm
