#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Medison's ".mvl" ultrasound volume, Cartesian or sector: sections at fixed offsets, then 8-bit voxels.
[[nodiscard]] bool MVL_Medison_Read_Header(Window_Handle context, Image_Header& ima);

/// Whether the input is long enough to name its maker where a Medison MVL file does, by the first byte of its head.
bool MVL_Medison_Could_Be(const Input& input, const Bytes& head);
/// The file names Medison as its maker there.
Format_Verdict MVL_Medison_Detect(Input& input);

/// Its format entry: table rows and signatures.
extern const Format_Entry MVL_Medison_Format;

}  // namespace pelm
