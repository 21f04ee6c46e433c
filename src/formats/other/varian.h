#pragma once

#include "image/format_entry.h"

namespace pelm {

/// An FDF file, with what "procpar" beside it and "studypar" one folder up add.
[[nodiscard]] bool Varian_Read_Header(Window_Handle context, Image_Header& ima);

/// For rank 3 only, whose slices are stored transposed and backwards.
[[nodiscard]] bool Varian_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Varian_Format;

}  // namespace pelm
