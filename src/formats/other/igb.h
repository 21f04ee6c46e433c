#pragma once

#include "image/reader.h"

namespace pelm {

/// An IGB volume: "key:value" words, perhaps a table of slice positions, then little-endian pixels.
[[nodiscard]] bool IGB_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
