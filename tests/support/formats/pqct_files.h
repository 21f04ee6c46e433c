#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

/// Slice 3 of patient 4711, from an "XCT3000.TYP" without a calibration of its own: 3 x 2 pixels, 1 to 6. The detector
/// record is at 8, the patient record at 1077.
File_Builder PQCT_Image();

/// The same with strips, whose pixels are 1 in the first, 2 in the second and so on. The last has none; each other
/// has that many bytes of pixels before the next record, 25 rows of 416 unless said.
File_Builder PQCT_Mosaic(int strips, size_t payload = size_t{416} * 25 * 2);

/// The measurement as "I0004711.M01", with the patient file and the measurement list of DOE^JANE.
File_Set PQCT_Files(const File_Builder& measurement);

}  // namespace pelm::test
