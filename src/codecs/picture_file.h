#pragma once

#include "image/format_entry.h"
#include "image/image_header.h"
#include "platform/window_handle.h"

// Picture files that are decoded whole, to 8-bit RGBA.

namespace pelm {

/// For BMP, GIF and PNG.
[[nodiscard]] bool PNG_Read_Header(Window_Handle context, Image_Header& ima);

/// Decodes the BMP, GIF, PNG, JPEG or TIFF picture at `ima_offset`, whose size then is the record's. Of an animation or
/// of several pages it takes the first.
[[nodiscard]] bool GDI_Read_Image(Window_Handle context, Image_Header& ima);

/// Makes the record one secondary-capture image of that size in 8-bit RGBA.
[[nodiscard]] bool Picture_Describe_RGBA(Window_Handle context, Image_Header& ima, int64_t columns, int64_t rows);

/// Its format entry: table rows and signatures.
extern const Format_Entry Picture_Format;

}  // namespace pelm
