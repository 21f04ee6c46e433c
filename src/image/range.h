#pragma once

#include <cstdint>

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

/// Float pixels are mapped onto the integers from 0 to this.
inline constexpr int32_t Float_Display_Max = 32767;

/// Finds `pix_min` and `pix_max` among the pixels that are not `pix_fill`, and their real values. A range that is
/// already there (`pix_max` above `pix_min`) stays. 8-bit and colour records get that of their type, without a scan.
void Image_Image_Min_Max(Window_Handle context, Image_Header& ima);

/// The same, forgetting the range that is there.
void Image_Recompute_Range(Window_Handle context, Image_Header& ima);

/// The same, unless `range_scanned` says that the result would be the range that is there. A step that changes the
/// pixels, their type or the fill value clears that flag.
void Image_Refresh_Range(Window_Handle context, Image_Header& ima);

/// `pix_max` - `pix_min`, but for 16-bit words without a lowest or highest value that lies within 256 of its end of the
/// type: a background, padding or saturation value there says nothing about how the rest was read.
int64_t Image_Inner_Range(const Image_Header& ima);

/// For a float type: chooses the mapping of `data` onto integers unless `float_scale` is set, and folds its inverse
/// into `intercept` and `slope` unless `float_folded` says that this was done.
void Image_Image_Float_Range(Window_Handle context, Image_Header& ima, const Buffer& data);

}  // namespace pelm
