#pragma once

#include "image/reader.h"

namespace pelm {

/// Shimadzu MR: a header, an entry for each image, then plain pixels. The images are the slices of one record.
[[nodiscard]] bool Shimadzu_MR_Read_Header(Window_Handle context, Header_List& list);

}  // namespace pelm
