#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Somatom Plus 4 CT: an 8192-byte header, then plain big-endian pixels.
[[nodiscard]] bool Siemens_SomatomPlus4_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_Somatom_Plus_4_Format;

}  // namespace pelm
