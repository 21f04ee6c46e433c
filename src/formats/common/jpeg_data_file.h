#pragma once

#include "image/reader.h"

namespace pelm {

// Formats whose `file_data` is one JPEG or JPEG-2000 stream that they describe but do not decode.

/// Sets `file_size`, the storage kind and what the stream says of its image. Refuses a stream that no decoder takes,
/// which would otherwise pass for plain pixels.
[[nodiscard]] bool Analyse_JPEG_Data_File(Window_Handle context, Image_Header& ima);

/// Says that the file is gone or cut short, or else that an image of this `kind` cannot be read. Always false.
bool Refuse_JPEG_Data_File(Window_Handle context, const Image_Header& ima, const char* kind);

}  // namespace pelm
