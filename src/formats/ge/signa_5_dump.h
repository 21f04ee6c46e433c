#pragma once

#include "foundation/bytes.h"
#include "foundation/message.h"
#include "image/image_header.h"

// The listings of the Genesis 5.x header blocks, for a record that their decoder has filled.

namespace pelm::genesis {

void Dump_Suite(Window_Handle context, const Bytes& block);
void Dump_Exam(Window_Handle context, const Bytes& block, const Image_Header& ima, std::string_view exam_date);
void Dump_Serie(Window_Handle context, const Bytes& block);
void Dump_Image(Window_Handle context, const Bytes& block, const Image_Header& ima);
void Dump_Image_CT(Window_Handle context, const Bytes& block);
void Dump_Image_MR(Window_Handle context, const Bytes& block);

}  // namespace pelm::genesis
