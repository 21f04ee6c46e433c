#pragma once

#include "image/format_entry.h"

namespace pelm {

/// An ultrasound volume that Philips QLAB exports as an AVS field: key=value words, a form feed, then plain voxels.
[[nodiscard]] bool Philips_QLAB_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Philips_QLAB_Format;

}  // namespace pelm
