#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Samsung's ".mvl" ultrasound volume: a compound file with a small stream for each parameter and a large one for each
/// volume. Every volume of a cine sequence gets a record.
[[nodiscard]] bool MVL_Samsung_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry MVL_Samsung_Format;

}  // namespace pelm
