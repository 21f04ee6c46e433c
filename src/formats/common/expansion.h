#pragma once

#include <cinttypes>

#include "image/reader.h"

namespace pelm {

/// For a decoder that shows a partial image when its stream is short, and so cannot ask that the stream fill it.
/// Any size that a scanner makes passes; beyond that, a few bytes may not claim gigabytes.
[[nodiscard]] inline bool Require_Plausible_Expansion(Window_Handle context, const Image_Header& ima,
                                                      int64_t stream_size) {
    constexpr int64_t Largest_Scanner_Image = 1024 * 1024;
    constexpr int64_t Most_Pixels_Per_Byte = 64;
    const int64_t pixels = Image_Frame_Pixels(ima);
    return pixels <= Largest_Scanner_Image || pixels / Most_Pixels_Per_Byte <= stream_size ||
           Report_Error(context, "Too little data (%" PRId64 " bytes) for an image of %d x %d", stream_size, ima.x,
                        ima.y);
}

}  // namespace pelm
