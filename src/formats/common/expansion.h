#pragma once

#include <cinttypes>
#include <utility>

#include "image/reader.h"

namespace pelm {

/// For a decoder whose data need not fill the image: margins cost no bytes, or a short stream gives a partial image.
/// Up to a size far above any scanner's matrix all passes, even a blank image; beyond it, a few bytes may not claim
/// gigabytes.
[[nodiscard]] inline bool Require_Plausible_Expansion(Window_Handle context, const Image_Header& ima,
                                                      int64_t stream_size) {
    constexpr uint64_t Always_Plausible = uint64_t{4096} * 4096;
    constexpr uint64_t Most_Pixels_Per_Byte = 64;
    const uint64_t pixels = Image_Pixel_Count(ima);
    return pixels <= Always_Plausible || std::cmp_less_equal(pixels / Most_Pixels_Per_Byte, stream_size) ||
           Report_Error(context, "Too little data (%" PRId64 " bytes) for an image of %d x %d", stream_size, ima.x,
                        ima.y);
}

}  // namespace pelm
