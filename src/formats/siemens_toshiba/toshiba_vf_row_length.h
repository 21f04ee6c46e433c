#pragma once

#include "foundation/bytes.h"
#include "platform/window_handle.h"

namespace pelm {

/// The width at which the rows of these signed 16-bit pixels are most like their neighbours; 0 when none stands out.
int Toshiba_VF_Guess_Row_Length(Window_Handle context, const Bytes& pixels);

}  // namespace pelm
