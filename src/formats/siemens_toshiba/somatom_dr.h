#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Somatom DR CT, as stored on disk or behind a tape header, with plain or delta-coded pixels.
[[nodiscard]] bool Siemens_Somatom_DR_Read_Header(Window_Handle context, Image_Header& ima);

/// Reads the delta-coded pixels.
[[nodiscard]] bool Siemens_Somatom_DR_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_Somatom_DR_Format;

}  // namespace pelm
