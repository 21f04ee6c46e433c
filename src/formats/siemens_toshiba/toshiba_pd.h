#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Toshiba MR studies as a set of files of one name: the "PD" directory, text headers (.Snn), a pixel file for each
/// series (.Pnn) and pilot images (.Gnn). It makes a record for each series and each pilot.
[[nodiscard]] bool Toshiba_PD_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry Toshiba_PD_Format;

}  // namespace pelm
