#pragma once

#include "image/reader.h"

namespace pelm {

/// GE Sytec CT: a fixed big-endian header and one plain image.
[[nodiscard]] bool GE_Sytec_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
