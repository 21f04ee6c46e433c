#pragma once

#include <cstdint>

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

/// Whether an axial image without a position lies at its table position: 1 yes, -1 at its negative, 0 no.
extern int8_t Position_From_Table;

/// For an embedding program; its result becomes that of `Image_Header_PostProc`.
extern bool (*Header_PostProc_Hook)(Window_Handle context, Image_Header& ima);

/// Turns what a reader found into a complete record: mends vendors' faults, applies the conversion rules, and derives
/// the geometry and pixel type. Once per record, or the rules act twice. False when the record must be dropped.
[[nodiscard]] bool Image_Header_PostProc(Window_Handle context, Image_Header& ima);

/// Derives `pix_type` from the samples, bits and sign unless it is set; it stays `None` for an unusual layout.
void Image_Pixel_Type_From_Bits(Image_Header& ima);

/// Whether no dimension is 0; the "Invalid image resolution" error otherwise.
[[nodiscard]] bool Image_Check_Resolution(Window_Handle context, const Image_Header& ima);

}  // namespace pelm
