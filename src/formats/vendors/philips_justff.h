#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Philips Tomoscan CT: "JUSTFF" and a run of typed, tagged fields, the last of which holds plain pixels.
[[nodiscard]] bool Philips_JUSTFF_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Philips_JUSTFF_Format;

}  // namespace pelm
