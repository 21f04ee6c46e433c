#pragma once

#include <vector>

#include "support/formats/file_set.h"

namespace pelm::test {

/// A file whose pixel reader writes values beyond the bits that its header declares, with the extremes it can write.
struct Decoded_File {
    const char* name;
    File_Set (*make)();
    int lowest;
    int highest;
    std::vector<int> values = {};  ///< all of them, where the file is small enough to list
};

/// One for each decoder and vendor pixel reader that can.
const std::vector<Decoded_File>& Decoded_Files();

}  // namespace pelm::test
