#pragma once

#include <string>

#include "image/image_header.h"
#include "platform/window_handle.h"

// DICOM and ACR-NEMA files whose pixels are not where the data set says.

namespace pelm {

/// Points the record at the companion file or pre-header offset that holds its pixels, if it is of such a kind.
[[nodiscard]] bool Image_Locate_Pixels(Window_Handle context, Image_Header& ima);

/// Makes the whole of that file the record's compressed pixels.
[[nodiscard]] bool Use_Compressed_Companion(Window_Handle context, Image_Header& ima, const std::string& path,
                                            Storage_Kind kind);

/// Whether the record has a name from which to make a companion's; the multi-part warning if not.
[[nodiscard]] bool Require_File_Name(Window_Handle context, const Image_Header& ima);

}  // namespace pelm
