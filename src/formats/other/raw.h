#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Our own description of plain pixels, in "key:value" words. The pixels follow it or lie in a file that it names.
[[nodiscard]] bool Raw_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Raw_Format;

}  // namespace pelm
