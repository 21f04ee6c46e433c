#pragma once

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

/// One record for each 2-D image of an oriented record, slices first. They share the source's pixels if it has them;
/// otherwise each can be read by itself, and the source is read first where that would not be so. The source loses its
/// private attributes. Gives none for a source of one image, and none after a message on failure.
Header_List Pelm_Image_Image_Split(Window_Handle context, Image_Header& source);

}  // namespace pelm
