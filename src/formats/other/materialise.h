#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Materialise: "KEY: value" lines, then little-endian pixels at the offset that they state.
[[nodiscard]] bool Materialise_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Materialise_Format;

}  // namespace pelm
