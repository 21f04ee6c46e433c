#pragma once

#include "image/format_entry.h"

namespace pelm {

/// NUMARIS 1 MR: a 4096-byte header of three sections behind a directory, then plain pixels. It has no signature.
[[nodiscard]] bool Siemens_NUMARIS_1_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_NUMARIS_1_Format;

}  // namespace pelm
