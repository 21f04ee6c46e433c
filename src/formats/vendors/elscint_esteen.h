#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Elscint Esteen MR: up to six text files in one folder describe an image, and the last, its ".vff", also holds the
/// plain pixels. Any of the image's own three may be the input.
[[nodiscard]] bool Elscint_Esteen_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Elscint_Esteen_Format;

}  // namespace pelm
