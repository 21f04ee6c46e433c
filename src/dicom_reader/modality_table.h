#pragma once

#include <optional>

#include "dicom/attribute.h"
#include "foundation/buffer.h"
#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

/// The table that gives each stored value its modality value; values outside it take the entry at its nearer end.
struct Value_Table {
    int32_t first = 0;   ///< the stored value of the first entry
    uint16_t bits = 16;  ///< of each entry, as the descriptor states them
    Buffer entries;      ///< 16-bit words in the machine's order

    size_t size() const { return entries.size() / sizeof(uint16_t); }
};

/// Reads the data set's Modality LUT for a grey image. A table that is a line over every value that the stored bits
/// can hold becomes the record's slope and intercept; any other is given back, for the pixel reader to look the values
/// up in. Either way a message says so.
std::optional<Value_Table> Settle_Modality_Table(Window_Handle context, const Attribute_List& list, Image_Header& ima);

/// The values of `ima`'s pixels looked up in `table`, as 16-bit words that the record then describes.
std::optional<Buffer> Look_Up_Values(Window_Handle context, Image_Header& ima, const Value_Table& table);

}  // namespace pelm
