#pragma once

#include "image/format_entry.h"

namespace pelm {

/// NUMARIS 2 MR and CT: a 5632-byte header of five sections behind a directory, then plain pixels. It has no signature.
[[nodiscard]] bool Siemens_NUMARIS_2_Read_Header(Window_Handle context, Image_Header& ima);

/// Decodes such a header, which DICOM files carry too, as far as `bytes` holds it. `ima_offset` is left unchecked.
[[nodiscard]] bool Siemens_NUMARIS_2_Read_Header_2(Window_Handle context, const Bytes& bytes, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_NUMARIS_2_Format;

}  // namespace pelm
