#pragma once

#include "image/format_entry.h"

namespace pelm {

/// SMIS MR: a binary header, a comment, plain pixels, then the parameters as text.
[[nodiscard]] bool SMIS_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry SMIS_Format;

}  // namespace pelm
