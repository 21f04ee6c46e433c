#pragma once

#include "image/format_entry.h"

namespace pelm {

/// An MR spectroscopy export: "key: value" lines, then complex points, which go to `g4.spectro`. It has no pixels.
[[nodiscard]] bool Siemens_RDA_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_RDA_Format;

}  // namespace pelm
