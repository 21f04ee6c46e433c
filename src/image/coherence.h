#pragma once

#include <cstdint>

#include "image/image_header.h"
#include "image/range.h"
#include "platform/window_handle.h"

namespace pelm {

/// No real 16-bit image is expected to span more than this, unless its header states as much: a wider range as read
/// makes the repair weigh the other readings. A record whose reader vouches for its pixels yields only beyond
/// `Widest_Trusted_Range`.
inline constexpr int64_t Widest_Word_Range = 60000;

/// A record with `Trusted_Pixels` whose 16-bit values span more than this, even without a background at either end
/// of the type, is repaired after all: no right reading gives such a range. Looser than `Widest_Word_Range`, since
/// the reader's word counts for something.
inline constexpr int64_t Widest_Trusted_Range = 64000;

/// Repairs the byte order and sign of 16- and 32-bit integer pixels where the data contradict the header, unless the
/// record has `Trusted_Pixels`, and gives the range of the pixels as it leaves them. `as_read` is that of the pixels
/// as they come (`Image_Scan_Range`). The other readings are measured through views, so it asks for no memory.
[[nodiscard]] Pixel_Range Image_Image_Coherence(Window_Handle context, Image_Header& ima, const Pixel_Range& as_read);

/// The mean difference between valid neighbours in a row: not a number without such a pair, and 0 for 8-bit, float and
/// colour records.
float Image_Neighbour_Difference(Window_Handle context, const Image_Header& ima);

}  // namespace pelm
