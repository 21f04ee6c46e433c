#pragma once

#include "image/reader.h"

namespace pelm {

/// MAGNETOM Vision MR and Somatom AR CT: a 6144-byte header, and plain pixels that end the file.
[[nodiscard]] bool Siemens_Vision_Read_Header(Window_Handle context, Image_Header& ima);

}  // namespace pelm
