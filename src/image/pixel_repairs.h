#pragma once

#include <optional>

#include "image/image_header.h"
#include "image/range.h"
#include "platform/window_handle.h"

namespace pelm {

struct Repair_Switches {
    bool GE_CT_fill = true;
    bool GE_MR_fill = true;
    bool toshiba_fill = true;
    bool toshiba_rim = true;
    bool yokogawa = true;
    bool elscint = true;
};
extern Repair_Switches Pixel_Repair_Switches;

/// For an embedding program; its result becomes that of `Image_Image_PostProc`.
extern bool (*Image_PostProc_Hook)(Window_Handle context, Image_Header& ima);

/// The last step of a pixel read: repairs what particular scanners are known to get wrong, makes the range of the
/// repaired pixels the record's, then mirrors and rotates as the image flags ask. `range` is that of the pixels as
/// they come (`Image_Scan_Range`). When the flips run out of memory the record loses its pixels.
[[nodiscard]] bool Image_Image_PostProc(Window_Handle context, Image_Header& ima, const Pixel_Range& range);

/// As above, and gives the range that the values settled at, with their sum where a scan of the final values found
/// it and no hook may have changed them since.
[[nodiscard]] bool Image_Image_PostProc(Window_Handle context, Image_Header& ima, const Pixel_Range& range,
                                        Pixel_Range& settled);

/// How much runs of `factor` rows' length differ from one to the next, from 0 to 1; least at the true row length.
/// Not a number when the first 2-D image has too few runs.
float Image_Line_Change_Fraction(const Image_Header& ima, float factor);

/// The pixels mirrored and rotated as `flags` ask; a rotation exchanges the record's `x` and `y`. Pixels of an unknown
/// type, or too few of them, come back as they are.
std::optional<Buffer> Image_Flip_Rotate(Image_Header& ima, Buffer pixels, Image_Flag flags);

}  // namespace pelm
