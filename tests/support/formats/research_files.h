#pragma once

#include <string>
#include <string_view>

#include "support/formats/file_set.h"

// Small files of 3 x 2 pixels a slice. `more` is added to the end of the header, where it overrides what came before.

namespace pelm::test {

/// Twelve 16-bit pixels: 1 to 6, then -1 to -6.
File_Builder Two_Slices(Byte_Order order = Byte_Order::Little);

File_Set Raw_Files(std::string_view more = "", const File_Builder& pixels = Two_Slices());
File_Set Interfile_Files(std::string_view more = "", const File_Builder& pixels = Two_Slices());
File_Set NRRD_File(std::string_view more = "", const File_Builder& pixels = Two_Slices());
File_Set Materialise_File(std::string_view more = "", const File_Builder& pixels = Two_Slices());
File_Set IGB_File(std::string_view more = "", const File_Builder& pixels = Two_Slices());

/// A RAW header whose own file holds the two slices at 80; `offset` is added to its keywords.
File_Set Raw_In_Header_File(std::string_view offset);

/// One slice of 17 x 17, the least that is recognised; `pixels` are its first.
File_Set SMIS_File(std::string_view parameters, int image_code = 2, const File_Builder& pixels = Two_Slices());

File_Set TAR_File();

}  // namespace pelm::test
