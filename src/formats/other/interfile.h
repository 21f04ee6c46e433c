#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Interfile 3.3: "key := value" lines that name a file of plain integer pixels. Each frame group gets a record.
[[nodiscard]] bool Interfile_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry Interfile_Format;

}  // namespace pelm
