#pragma once

#include "image/format_entry.h"

namespace pelm {

/// GE PET export: a dictionary of groups, then lines of bar-separated values between binary pixel blocks.
/// Gives a record for each image of each frame.
[[nodiscard]] bool GE_GEMS_PET_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry GE_GEMS_PET_Format;

}  // namespace pelm
