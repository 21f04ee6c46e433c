#pragma once

#include "image/format_entry.h"

namespace pelm {

/// NRRD: "key: value" lines, an empty line, then raw pixels in the same file.
[[nodiscard]] bool NRRD_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry NRRD_Format;

}  // namespace pelm
