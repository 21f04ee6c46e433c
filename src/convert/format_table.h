#pragma once

#include <span>

#include "image/format_entry.h"

namespace pelm {

/// The entries of the formats whose readers need functions of this layer, which the entries hand down.
extern const Format_Entry DICOM_Format;
extern const Format_Entry Bruker_Format;

/// Every format's entry.
std::span<const Format_Entry* const> Format_Entries();

/// Every entry's rows, one for each code that has a display name.
std::span<const Format_Row> Format_Table();

/// A code that is not in the table gets a row without readers.
Format_Row Format_Row_Of(Format_Code format);

}  // namespace pelm
