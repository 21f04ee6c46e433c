#pragma once

#include "dicom/attribute.h"
#include "image/image_header.h"

// Enhanced multi-frame images describe their frames in sequences: one item for all, and one for each.

namespace pelm {

/// Gives the record what the frames share, what the first frame has, and the position of each.
/// The result is the per-frame sequence if the frames differ by more than that, and otherwise null.
const DICOM_Attribute* Map_Functional_Groups(Window_Handle context, const Attribute_List& list, Image_Header& ima);

/// Replaces the first record of `images`, whose pixels have been located, by one for each item of that sequence.
[[nodiscard]] bool Divide_Into_Frames(Window_Handle context, const DICOM_Attribute& per_frame, Header_List& images);

}  // namespace pelm
