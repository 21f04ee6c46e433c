#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

/// A plain axial slice of 4 x 2 pixels, 1 to 8, of a patient lying head first and supine.
File_Builder Elscint_Plain();

/// The same header for coded rows of `columns` pixels, each given as its bytes.
File_Builder Elscint_Coded(int columns, const std::vector<std::vector<uint8_t>>& rows);

/// A ".vff" of 2 x 2 pixels, 1, 2, 3 and 260, with more lines at the end of its header.
File_Builder Esteen_VFF(std::string_view lines = "");

/// All six files of the image "scan_1234/sl7_ec2", the "_disp" first.
File_Set Esteen_Files();

}  // namespace pelm::test
