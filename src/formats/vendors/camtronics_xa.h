#pragma once

#include "image/format_entry.h"

// Camtronics angiography runs: frames of raw or JPEG pixels, with the patient in a file named "header".

namespace pelm {

/// Makes a record for each usable frame.
[[nodiscard]] bool Camtronics_XA_Read_Header(Window_Handle context, Header_List& list);

/// For the JPEG frames, which it does not decode: it says so and always fails.
[[nodiscard]] bool Camtronics_XA_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Camtronics_XA_Format;

}  // namespace pelm
