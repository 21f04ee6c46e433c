#pragma once

#include "image/format_entry.h"

namespace pelm {

/// Somatom Plus CT: a 4096-byte header, then plain pixels whose number only the file's size tells.
[[nodiscard]] bool Siemens_SomatomPlus_Read_Header(Window_Handle context, Image_Header& ima);

/// Decodes such a header, which DICOM files carry too, into a record that has its `x` and `y`.
/// One that is too short gives false, without a message, and changes nothing.
[[nodiscard]] bool Siemens_SomatomPlus_Read_Header_2(Window_Handle context, const Bytes& bytes, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_Somatom_Plus_Format;

}  // namespace pelm
