#pragma once

#include "image/format_entry.h"

namespace pelm {

/// GE Lunar bone densitometry. The meaning of its tagged records is not known, so they are only traced: the record
/// gets no dimensions, and the pipeline refuses it.
[[nodiscard]] bool GE_Lunar_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry GE_Lunar_Format;

}  // namespace pelm
