#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Analyze 7.5: a 348-byte header in either byte order, with plain pixels in the ".img" file of the same name.
[[nodiscard]] bool Analyze_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Analyze_Format;

}  // namespace pelm
