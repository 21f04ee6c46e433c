#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Toshiba "Art Series" MR: a heap of tagged blocks and plain pixels, with the patient in a database one folder up.
[[nodiscard]] bool Toshiba_VF_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry Toshiba_VF_Format;

}  // namespace pelm
