#pragma once

#include "image/reader.h"

namespace pelm {

/// NRRD: "key: value" lines, an empty line, then raw pixels in the same file.
[[nodiscard]] bool NRRD_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
