#pragma once

#include "image/format_entry.h"

namespace pelm {

/// GE Signa, software 3: one MR image of plain words behind a header of 14,336 bytes.
[[nodiscard]] bool GE_SIGNA_3_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry GE_Signa_3_Format;

}  // namespace pelm
