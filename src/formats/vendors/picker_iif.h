#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Picker IIF: plain 8-bit MR images, followed by a chain of blocks of coded entries that describe one image each.
/// A chain that breaks off gives a warning and the images before that point.
[[nodiscard]] bool Picker_IIF_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry Picker_IIF_Format;

}  // namespace pelm
