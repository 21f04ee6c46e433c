#pragma once

#include "image/format_entry.h"

namespace pelm {

/// An IGB volume: "key:value" words, perhaps a table of slice positions, then little-endian pixels.
[[nodiscard]] bool IGB_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry IGB_Format;

}  // namespace pelm
