#pragma once

#include "image/reader.h"

namespace pelm {

/// An ultrasound volume: "key value" lines, then plain voxels whose width only the file's size tells.
[[nodiscard]] bool Siemens_SPF_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
