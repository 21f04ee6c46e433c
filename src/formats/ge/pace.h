#pragma once

#include "image/format_entry.h"

namespace pelm {

/// GE PACE, CT or MR: a study block, an image block and one image, plain or compressed.
[[nodiscard]] bool GE_PACE_Read_Header(Window_Handle context, Image_Header& ima);

/// Decodes the run and delta code that lies between `ima_offset` and `file_size`.
[[nodiscard]] bool GE_PACE_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry GE_PACE_Format;

}  // namespace pelm
