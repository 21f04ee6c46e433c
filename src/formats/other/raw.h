#pragma once

#include "image/reader.h"

namespace pelm {

/// Our own description of plain pixels, in "key:value" words. The pixels follow it or lie in a file that it names.
[[nodiscard]] bool Raw_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
