#pragma once

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

/// Repairs the byte order and sign of 16- and 32-bit integer pixels where the data contradict the header, unless the
/// record has `Trusted_Pixels`. False when memory runs out.
[[nodiscard]] bool Image_Image_Coherence(Window_Handle context, Image_Header& ima);

/// The mean difference between valid neighbours in a row: not a number without such a pair, and 0 for 8-bit, float and
/// colour records.
float Image_Neighbour_Difference(Window_Handle context, Image_Header& ima);

}  // namespace pelm
