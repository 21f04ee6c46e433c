#pragma once

#include "image/format_entry.h"

namespace pelm {

/// A Medison ultrasound volume: a big-endian header of 16 KB, then 8-bit voxels.
[[nodiscard]] bool Medison_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Medison_Format;

}  // namespace pelm
