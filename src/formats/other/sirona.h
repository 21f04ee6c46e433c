#pragma once

#include "image/format_entry.h"

namespace pelm {

/// One slice of a Sirona cone-beam volume, "<prefix>_vol_<n>_<slice>". The file holds only pixels: all else comes from
/// its name and from "<prefix>_proj_<n>" and "<prefix>_vol_<n>" beside it.
[[nodiscard]] bool Sirona_Read_Header(Window_Handle context, Image_Header& ima);

/// Inflates the slice. A record without a size takes it to be square.
[[nodiscard]] bool Sirona_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Sirona_Format;

}  // namespace pelm
