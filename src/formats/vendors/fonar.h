#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Fonar MR: a ".SI" file of tagged records, with plain pixels in the file of the same name without an extension.
/// Gives one record for each run of slices at the same angles.
[[nodiscard]] bool Fonar_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry Fonar_Format;

}  // namespace pelm
