#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Toshiba nuclear medicine: a chain of ACR-NEMA headers, each of which points at its pixels further on in the file.
[[nodiscard]] bool Toshiba_NM_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry Toshiba_NM_Format;

}  // namespace pelm
