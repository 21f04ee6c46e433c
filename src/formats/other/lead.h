#pragma once

#include "image/format_entry.h"

namespace pelm {

/// LEAD film scanners: a text header of three tables, the last of which names a JPEG file.
[[nodiscard]] bool Lead_Read_Header(Window_Handle context, Image_Header& ima);

/// The JPEG file is not decoded: this says so and always fails.
[[nodiscard]] bool Lead_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Lead_Format;

}  // namespace pelm
