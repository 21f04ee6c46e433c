#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

using Camtronics_Payload = std::vector<uint8_t>;

/// Series 6 of study 77, of 3 x 2 pixels, with a frame for each payload.
File_Builder Camtronics_Run(const std::vector<Camtronics_Payload>& payloads);

/// A lossless JPEG frame of 4 x 4 pixels.
Camtronics_Payload Camtronics_JPEG();

/// The run as "E1234S000A", and the "header" file of DOE^JANE.
File_Set Camtronics_Files(const File_Builder& run);

/// The file that follows it in the sequence, which describes the run as 9 frames of 16 bits, of ROE^RICHARD.
Named_File Camtronics_Attributes();

}  // namespace pelm::test
