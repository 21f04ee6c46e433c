#pragma once

#include "image/reader.h"

namespace pelm {

/// GE Lunar bone densitometry. The meaning of its tagged records is not known, so they are only traced: the record
/// gets no dimensions, and the pipeline refuses it.
[[nodiscard]] bool GE_Lunar_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
