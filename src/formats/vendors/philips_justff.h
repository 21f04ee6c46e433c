#pragma once

#include "image/reader.h"

namespace pelm {

/// Philips Tomoscan CT: "JUSTFF" and a run of typed, tagged fields, the last of which holds plain pixels.
[[nodiscard]] bool Philips_JUSTFF_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
