#pragma once

#include "image/format_entry.h"

namespace pelm {

/// An ultrasound volume: "key value" lines, then plain voxels whose width only the file's size tells.
[[nodiscard]] bool Siemens_SPF_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_SPF_Format;

}  // namespace pelm
