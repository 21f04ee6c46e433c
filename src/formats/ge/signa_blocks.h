#pragma once

#include "image/reader.h"

// The decoders of the four header blocks of a Genesis file. They run in the order suite, exam, series, image: the exam
// block gives the modality, which says how to read the later ones.

namespace pelm {

void GE_SIGNA_4_Header_Suite(Window_Handle context, const Bytes& block, Image_Header& ima);
void GE_SIGNA_4_Header_Exam(Window_Handle context, const Bytes& block, Image_Header& ima);
void GE_SIGNA_4_Header_Serie(Window_Handle context, const Bytes& block, Image_Header& ima);
[[nodiscard]] bool GE_SIGNA_4_Header_Image(Window_Handle context, const Bytes& block, Image_Header& ima);

void GE_SIGNA_5_Header_Suite(Window_Handle context, const Bytes& block, Image_Header& ima);
void GE_SIGNA_5_Header_Exam(Window_Handle context, const Bytes& block, Image_Header& ima);
void GE_SIGNA_5_Header_Serie(Window_Handle context, const Bytes& block, Image_Header& ima);
[[nodiscard]] bool GE_SIGNA_5_Header_Image(Window_Handle context, const Bytes& block, Image_Header& ima);

// The 5B variant has the suite block of 5.x.
void GE_SIGNA_5B_Header_Exam(Window_Handle context, const Bytes& block, Image_Header& ima);
void GE_SIGNA_5B_Header_Serie(Window_Handle context, const Bytes& block, Image_Header& ima);
[[nodiscard]] bool GE_SIGNA_5B_Header_Image(Window_Handle context, const Bytes& block, Image_Header& ima);

}  // namespace pelm
