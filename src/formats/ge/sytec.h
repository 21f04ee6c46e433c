#pragma once

#include "image/format_entry.h"

namespace pelm {

/// GE Sytec CT: a fixed big-endian header and one plain image.
[[nodiscard]] bool GE_Sytec_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry GE_Sytec_Format;

}  // namespace pelm
