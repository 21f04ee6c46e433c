#pragma once

#include "image/format_entry.h"

namespace pelm {

/// ECAT 7 PET: 512-byte blocks with a main header, a directory and the matrices. Each matrix becomes one record.
[[nodiscard]] bool Siemens_ECAT_Read_Header(Window_Handle context, Header_List& list);

/// Its format entry: table rows and signatures.
extern const Format_Entry Siemens_ECAT_Format;

}  // namespace pelm
