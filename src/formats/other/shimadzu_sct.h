#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Shimadzu SCT-5000 CT: a 512-byte header, then delta-coded rows from the bottom up.
[[nodiscard]] bool Shimadzu_Read_Header(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool Shimadzu_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Shimadzu_CT_Format;

}  // namespace pelm
