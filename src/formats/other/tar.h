#pragma once

#include "image/reader.h"

namespace pelm {

/// A tar archive. Only its first block is looked at, and the record is left without an image.
[[nodiscard]] bool TAR_Read_Header(Window_Handle context, Header_List& list);

}  // namespace pelm
