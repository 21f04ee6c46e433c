#pragma once

#include "image/reader.h"

namespace pelm {

/// GE PET export: a dictionary of groups, then lines of bar-separated values between binary pixel blocks.
/// Gives a record for each image of each frame.
[[nodiscard]] bool GE_GEMS_PET_Read_Header(Window_Handle context, Header_List& list);

}  // namespace pelm
