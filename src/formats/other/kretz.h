#pragma once

#include "image/format_entry.h"

namespace pelm {

/// A Kretz ultrasound volume: a signature, then tagged records, one of which holds the voxels.
[[nodiscard]] bool KretzFile_Read_Header(Window_Handle context, Image_Header& ima);

/// Parses the stream that begins at `base`, where `input` stands, into a record of 8-bit voxels without an offset.
[[nodiscard]] bool KretzFile_Read_Header_2(Window_Handle context, Input& input, int64_t base, Image_Header& ima);

/// The same, and the ultrasound region: all that a stream embedded in a DICOM file needs.
[[nodiscard]] bool KretzFile_Read_Volume(Window_Handle context, Input& input, int64_t base, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Kretz_Format;

}  // namespace pelm
