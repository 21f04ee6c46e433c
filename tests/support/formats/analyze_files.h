#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

/// Two transverse slices of 3 x 2 signed 16-bit pixels.
File_Builder Analyze_Header(Byte_Order order);

/// The same as a NIfTI-1 pair, with neither a qform nor an sform.
File_Builder NIfTI_Pair_Header(Byte_Order order);

/// Their pixels: 1 to 6, then -1 to -6.
File_Builder Analyze_Pixels(Byte_Order order);

File_Set Analyze_Files(const File_Builder& header, const File_Builder& pixels);

}  // namespace pelm::test
