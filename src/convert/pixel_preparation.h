#pragma once

#include "image/format_entry.h"

namespace pelm {

/// For an embedding program: called once a preparation has succeeded, and has the last word.
extern bool (*Image_PreProc_Hook)(Window_Handle context, Image_Header& ima);

/// Readies a record for its format's pixel reader, or refuses it with a message. Plain pixels need nothing.
[[nodiscard]] bool Image_Image_PreProc(Window_Handle context, Image_Header& ima, const Format_Row& row);

// The preparations that the format table names.

/// Corrects what two vendors state wrongly about their compressed frames.
bool Prepare_DICOM(Window_Handle context, Image_Header& ima);

/// Points the record at the lossless JPEG file beside it.
bool Prepare_Fuji(Window_Handle context, Image_Header& ima);

/// The lines on format and file that follow an error about a record's pixels.
void Report_Format_And_File(Window_Handle context, const Image_Header& ima);

}  // namespace pelm
