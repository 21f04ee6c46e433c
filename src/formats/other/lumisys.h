#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Lumisys film digitisers: a 2048-byte header that names its own fields, then plain pixels.
[[nodiscard]] bool Lumisys_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Lumisys_Format;

}  // namespace pelm
