#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

// A record is built from its tag on; `Fonar_Files` adds its length.
File_Builder Fonar_Record(std::string_view tag, size_t size);

/// An image or a pilot of 2 x 1 pixels whose centre is at (1, -2, z), in the byte order of its tag.
File_Builder Fonar_Slice(std::string_view tag, int angle, double z);

/// Study 12345, series 7: an index and these records, with that many pixels that count from 1.
File_Set Fonar_Files(const std::vector<File_Builder>& records, int pixels = 10);

/// A pilot, two images and one at another angle, with the patient and scan records of the older or newer software.
File_Set Fonar_Examination(bool newer);

}  // namespace pelm::test
