#pragma once

#include "image/reader.h"

namespace pelm {

/// A Medison ultrasound volume: a big-endian header of 16 KB, then 8-bit voxels.
[[nodiscard]] bool Medison_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
