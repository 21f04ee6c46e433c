#pragma once

#include <cstdint>
#include <optional>

#include "image/format_entry.h"

// Stratec pQCT bone densitometers: one plain image, or a mosaic of strips. The values are densities.

namespace pelm {

[[nodiscard]] bool Dichte_pQCT_Read_Header(Window_Handle context, Image_Header& ima);

/// Puts the mosaic together.
[[nodiscard]] bool Dichte_pQCT_Read_Image(Window_Handle context, Image_Header& ima);

/// The date of a day number of the companion files, in which 693597 is 2 January 1900. Nothing for an earlier one.
std::optional<Date_Numbers> Dichte_pQCT_Day_To_Date(int32_t day);

/// Its format entry: table rows and signatures.
extern const Format_Entry PQCT_Format;

}  // namespace pelm
