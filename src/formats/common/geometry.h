#pragma once

#include "image/image_header.h"
#include "image/orientation.h"

// For readers that place an image before the pipeline has oriented it.

namespace pelm {

/// The stored position names the middle of the image.
inline constexpr Image_Flag Position_Is_Centre = Image_Flag::SLICE_ORG_CENTER_HORIZ | Image_Flag::SLICE_ORG_CENTER_VERT;

struct Directions {
    Vect h, v, n;
};

/// What `Image_Orientation` makes of the record's directions, which themselves stay as they are.
inline Directions Completed_Directions(Window_Handle context, Image_Header& ima) {
    Directions directions{ima.g1.direction_h, ima.g1.direction_v, ima.g1.direction_n};
    Image_Orientation(context, ima, directions.h, directions.v, directions.n);
    return directions;
}

/// The same in the record.
inline void Complete_Directions(Window_Handle context, Image_Header& ima) {
    Image_Orientation(context, ima, ima.g1.direction_h, ima.g1.direction_v, ima.g1.direction_n);
}

}  // namespace pelm
