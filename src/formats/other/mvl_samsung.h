#pragma once

#include "image/reader.h"

namespace pelm {

/// Samsung's ".mvl" ultrasound volume: a compound file with a small stream for each parameter and a large one for each
/// volume. Every volume of a cine sequence gets a record.
[[nodiscard]] bool MVL_Samsung_Read_Header(Window_Handle context, Header_List& list);

}  // namespace pelm
