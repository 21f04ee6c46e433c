#pragma once

#include "image/format_entry.h"

// Picker IQ and PQ CT, and Picker MR: a text preamble, a block of keywords, a block of their values, and one image.

namespace pelm {

[[nodiscard]] bool Picker_Read_Header(Window_Handle context, Image_Header& ima);

/// Plain or compressed pixels.
[[nodiscard]] bool Picker_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Picker_Format;

}  // namespace pelm
