#pragma once

#include "image/reader.h"

namespace pelm {

/// Optimed angiography: one file per run, of JPEG or plain 8-bit frames, described by the "ARCHIVE.PAT" beside it.
/// Each frame gets a record.
[[nodiscard]] bool Optimed_XA_Compressed_Read_Header(Window_Handle context, Header_List& list);

/// The JPEG frames are not decoded: this says so and always fails.
[[nodiscard]] bool Optimed_XA_Compressed_Read_Image(Window_Handle context, Image_Header& ima);

}  // namespace pelm
