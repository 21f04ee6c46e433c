#pragma once

#include "image/format_entry.h"

namespace pelm {

/// MAGNETOM Vision MR and Somatom AR CT: a 6144-byte header, and plain pixels that end the file.
[[nodiscard]] bool Siemens_Vision_Read_Header(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_Vision_Format;

}  // namespace pelm
