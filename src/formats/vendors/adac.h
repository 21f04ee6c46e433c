#pragma once

#include "image/format_entry.h"

namespace pelm {

/// ADAC nuclear medicine: one or more key tables, then plain frames. It fills the list's one record.
[[nodiscard]] bool ADAC_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry ADAC_Format;

}  // namespace pelm
