#pragma once

#include <cstdint>
#include <string>

#include "formats/siemens_toshiba/toshiba_vf_blocks.h"
#include "image/image_header.h"

// What the tags of a Toshiba VF file mean.

namespace pelm {

/// What the tags have said so far about the images to come. It carries from block to block. Lengths are millimetres.
struct VF_Analysis_State {
    uint16_t slice_count = 0;
    int64_t series_counter = 1;
    int64_t image_counter = 1;

    Vect direction_x, direction_y, direction_z;
    Vect slice_position;
    float thickness = Unset;
    float horizontal_extent = Unset;
    float vertical_extent = Unset;
    float distance = 0;  ///< of the image, along its normal
    int32_t rows = 0;
    int32_t columns = 0;

    int32_t companion_number = 0;
    int32_t series_time = 0;
    std::string series_description;
    std::string series_comment;

    int matrix_tags = 0;  ///< only for the trace

    void Forget_Directions() { direction_x = direction_y = direction_z = {}; }
};

/// Applies a block's header values and tags to the state and to `next`, the record of the next image. It stops, with
/// false, at a tag whose value lies outside the file.
[[nodiscard]] bool VF_Apply_Tags(Window_Handle context, const Bytes& file, const VF_Header& header,
                                 VF_Analysis_State& state, Image_Header& next);

}  // namespace pelm
