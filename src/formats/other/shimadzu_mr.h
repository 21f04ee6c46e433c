#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Shimadzu MR: a header, an entry for each image, then plain pixels. The images are the slices of one record.
[[nodiscard]] bool Shimadzu_MR_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry Shimadzu_MR_Format;

}  // namespace pelm
