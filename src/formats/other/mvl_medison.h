#pragma once

#include "image/reader.h"

namespace pelm {

/// Medison's ".mvl" ultrasound volume, Cartesian or sector: sections at fixed offsets, then 8-bit voxels.
[[nodiscard]] bool MVL_Medison_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
