#pragma once

#include <variant>

#include "support/formats/file_set.h"

namespace pelm::test {

struct ADAC_Entry {
    int key;
    std::variant<const char*, int, double> value;
};
using ADAC_Entries = std::vector<ADAC_Entry>;

/// A first block of 1664 bytes for DOE^JANE's two views of 3 x 2 pixels, with `more` after its own entries; then the
/// further blocks, of 128 bytes, and the pixels 1, 2, 3 and so on.
File_Builder ADAC_File(const ADAC_Entries& more = {}, const std::vector<ADAC_Entries>& further = {}, int frames = 2,
                       int bytes_per_pixel = 2);

}  // namespace pelm::test
