#pragma once

#include <cstdint>
#include <vector>

#include "image/format_entry.h"

// Elscint CT: one slice or scout, with 16-bit pixels that are plain or coded row by row.

namespace pelm {

/// What `g2.storage` holds once a coded image has been prepared. Each array has an entry for every row.
struct Elscint_Line_Tables {
    std::vector<int32_t> line_offset;  ///< of the coded row in the file
    std::vector<int16_t> line_length;  ///< in 16-bit words; 0 for a blank row
    std::vector<int16_t> line_start;   ///< the first column that is stored
    std::vector<int16_t> line_stop;    ///< the last
};

[[nodiscard]] bool Elscint_Read_Header(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool Elscint_PreProc(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool Elscint_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Elscint_Format;

}  // namespace pelm
