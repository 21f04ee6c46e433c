#pragma once

#include <any>

#include "foundation/input.h"
#include "image/format_entry.h"
#include "image/image_header.h"

// TIFF files. Grey pages of 8, 16 and 32 bits keep their samples; every other layout comes as 8-bit RGBA. The private
// directories of the DEFF, DSR and Siemens ultrasound flavours are not known, so those open as ordinary TIFF.

namespace pelm {

/// `TIFF_Uncompressed` for several pages that are all uncompressed, `TIFF_Picture` for colour in JPEG compression,
/// `TIFF` for the rest, and `None`, without a message, when the input has no valid page.
Format_Code TIFF_Get_Format(Window_Handle context, Input& input);

/// The first page.
[[nodiscard]] bool TIFF_Read_Header(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool TIFF_PreProc(Window_Handle context, Image_Header& ima);
[[nodiscard]] bool TIFF_Read_Image(Window_Handle context, Image_Header& ima);

/// A record for each page.
[[nodiscard]] bool TIFF_Read_Header_Uncompressed(Window_Handle context, Header_List& list);
[[nodiscard]] bool TIFF_Read_Image_Uncompressed(Window_Handle context, Image_Header& ima);

/// Only the records of uncompressed pages have storage; no record keeps the file open.
std::any TIFF_Copy_Compression(Window_Handle context, const Image_Header& source);
void TIFF_Free_Header(Window_Handle context, Image_Header& ima);

/// The TIFF format of an input, or of a Siemens ultrasound export; nothing when it is none.
Format_Verdict TIFF_Detect(const Detect_Subject& subject);

/// Its format entry: table rows and signatures.
extern const Format_Entry TIFF_Format;

}  // namespace pelm
