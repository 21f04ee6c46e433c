#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Imatron electron-beam CT: keyword tables in 512-byte blocks, a header for each slice, then plain pixels.
[[nodiscard]] bool Imatron_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Imatron_Format;

}  // namespace pelm
