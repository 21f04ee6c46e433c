#pragma once

#include <vector>

#include "support/formats/file_set.h"

// Files that state their sign and byte order in fields of their own, with values that a guess would misread, and
// files whose header gets the sign wrong, which must still be mended.

namespace pelm::test {

/// A file and the values, row by row, that its one image or each of its frames must show.
struct Sign_Case {
    const char* name;
    File_Set files;
    std::vector<std::vector<int>> images;
};

std::vector<Sign_Case> Sign_Cases();

/// Generated: every format that states its sign, with a background at each distance from either end of the type, with a
/// padding of the other sign, with a stated range of each width, and with only the sign stated.
std::vector<Sign_Case> Stated_Reading_Sweep();

}  // namespace pelm::test
