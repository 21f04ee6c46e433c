#pragma once

#include "image/reader.h"

namespace pelm {

/// SMIS MR: a binary header, a comment, plain pixels, then the parameters as text.
[[nodiscard]] bool SMIS_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
