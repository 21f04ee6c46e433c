#pragma once

#include "dicom/attribute.h"
#include "image/image_header.h"

// Enhanced multi-frame images describe their frames in sequences: one item for all, and one for each.

namespace pelm {

void Map_Shared_Groups(Window_Handle context, const Attribute_List& list, Image_Header& ima);

/// For a record of all the frames: gives it what the first has, and the position of each.
void Map_Alike_Frames(Window_Handle context, const Attribute_List& list, Image_Header& ima);

/// The per-frame sequence if the record's frames differ by more than their position, and otherwise null.
const DICOM_Attribute* Find_Differing_Frames(const Attribute_List& list, const Image_Header& ima);

/// Makes the frames of a record time points where the frame increment pointer names only times: they share one
/// place, and each gets its time since the first.
void Map_Frame_Increments(Window_Handle context, const Attribute_List& list, Image_Header& ima);

/// Replaces the first record of `images`, whose pixels have been located, by one for each item of that sequence.
[[nodiscard]] bool Divide_Into_Frames(Window_Handle context, const Attribute_List& list,
                                      const DICOM_Attribute& per_frame, Header_List& images);

}  // namespace pelm
