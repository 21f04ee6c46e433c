#pragma once

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

/// Whether the pixels are indexes. A grey image may have a palette too, for a part of its range; it stays grey.
inline bool Has_Palette(const Image_Group_Pixel& g2) {
    return g2.pix_plane == 1 && g2.pix_photometric.starts_with("PALETTE");
}

/// Brings the three tables of a palette image into one form, a word for each entry. An image whose tables are missing
/// or damaged becomes grey, with a warning.
void Settle_Palette(Window_Handle context, Image_Group_Pixel& g2);

/// Makes it an RGB image. `indexes` are bytes or words in the machine's order.
std::optional<Buffer> Apply_Palette(Window_Handle context, Image_Header& ima, const Buffer& indexes);

}  // namespace pelm
