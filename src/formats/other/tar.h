#pragma once

#include "image/format_entry.h"

namespace pelm {

/// A tar archive. Only its first block is looked at, and the record is left without an image.
[[nodiscard]] bool TAR_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry TAR_Format;

}  // namespace pelm
