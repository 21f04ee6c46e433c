#pragma once

#include "image/reader.h"

namespace pelm {

/// Somatom Plus 4 CT: an 8192-byte header, then plain big-endian pixels.
[[nodiscard]] bool Siemens_SomatomPlus4_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
