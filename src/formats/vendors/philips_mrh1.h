#pragma once

#include "image/format_entry.h"

// Philips MR files of keyed chunks, one of which holds a 256 x 256 image as byte differences.

namespace pelm {

[[nodiscard]] bool Philips_MRH1_Read_Header(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool Philips_MRH1_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Philips_MRH1_Format;

}  // namespace pelm
