#pragma once

#include <cinttypes>
#include <utility>

#include "foundation/message.h"
#include "image/reader.h"

// Refusing what a header claims and no file could mean.

namespace pelm {

/// The parts of a file may share their bytes, but a file that is read this many times over is damaged.
inline constexpr int Most_Passes = 8;

/// For a reader that is about to divide by a dimension, and cannot leave a 0 to the pipeline.
[[nodiscard]] inline bool Require_Nonzero_Size(Window_Handle context, const Image_Header& ima) {
    return Image_Pixel_Count(ima) != 0 || Report_Invalid_Resolution(context, ima.x, ima.y, ima.z, ima.t);
}

/// Refuses an offset from the file that would show part of the header as pixels.
[[nodiscard]] inline bool Require_Pixels_Behind(Window_Handle context, int64_t offset, int64_t header_size) {
    return offset >= header_size ||
           Report_Error(context,
                        "Invalid image offset (" MARK_BLUE "%" PRId64 MARK_BLACK "), it is not behind the header",
                        offset);
}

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
