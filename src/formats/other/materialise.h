#pragma once

#include "image/reader.h"

namespace pelm {

/// Materialise: "KEY: value" lines, then little-endian pixels at the offset that they state.
[[nodiscard]] bool Materialise_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
