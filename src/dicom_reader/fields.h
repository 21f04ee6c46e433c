#pragma once

#include "dicom/attribute.h"
#include "image/image_header.h"

// Which field of a record each standard tag fills.

namespace pelm {

/// Registers a handler for each group that has such tags. They fill the first record of the list.
void Register_Group_Handlers();

/// Maps the attributes of an item as if they stood at the top level.
void Map_Item(Window_Handle context, const Attribute_List& item, Image_Header& ima);

}  // namespace pelm
