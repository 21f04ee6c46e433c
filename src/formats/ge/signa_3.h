#pragma once

#include "image/reader.h"

namespace pelm {

/// GE Signa, software 3: one MR image of plain words behind a header of 14,336 bytes.
[[nodiscard]] bool GE_SIGNA_3_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
