#pragma once

#include <cstdint>
#include <vector>

#include "image/format_entry.h"

namespace pelm {

/// The storage of a record whose rows hold only a centred run of pixels. A record with whole rows has none.
struct CT9800_Compression {
    std::vector<int16_t> line_size;  ///< half the length of each row's run
};

/// GE CT 9800: a directory block that locates three headers, an optional map of the rows and one delta-coded image.
[[nodiscard]] bool GE_CT9800_Read_Header(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool GE_CT9800_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry GE_CT9800_Format;

}  // namespace pelm
