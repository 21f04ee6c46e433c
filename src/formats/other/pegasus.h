#pragma once

#include "image/format_entry.h"

namespace pelm {

/// A JPEG-2000 code stream whose header is the ".dcm" file of the same name. Detection never chooses this format.
[[nodiscard]] bool Pegasus_Read_Header(Window_Handle context, Header_List& list);

/// The code stream is not decoded: this says so and always fails.
[[nodiscard]] bool Pegasus_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Pegasus_Format;

}  // namespace pelm
