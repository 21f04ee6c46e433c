#pragma once

#include "image/format_entry.h"

namespace pelm {

/// A J.Morita cone-beam volume, as sagittal slices. "comment.dat" and "ver_ctrl.txt", one folder up, are optional.
[[nodiscard]] bool JMorita_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry JMorita_Format;

}  // namespace pelm
