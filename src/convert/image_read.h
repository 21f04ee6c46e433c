#pragma once

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

struct Format_Row;

/// Gives a post-processed record its pixels, range and key, repaired and oriented for display; a record that has pixels
/// is left alone. False after a message, or silently for a format code that says there are no pixels.
[[nodiscard]] bool Pelm_Image_Get_Image(Window_Handle context, Image_Header& ima);

/// The same with the readers of that row, whatever the record's format.
[[nodiscard]] bool Image_Read_With(Window_Handle context, Image_Header& ima, const Format_Row& row);

/// The wrapping sum of all pixel values.
uint32_t Image_Image_Key(const Image_Header& ima);

/// The "Unsupported image type" error about a record's pixels. Always false.
bool Report_Unsupported_Pixels(Window_Handle context, Image_Header& ima);

}  // namespace pelm
