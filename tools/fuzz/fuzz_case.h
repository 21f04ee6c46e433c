#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/formats/file_set.h"

namespace pelm::test {

/// One input of the fuzzer: two bytes of forced format code, one of options, then for each file a marker, its name, a
/// newline and its content. Markers rather than lengths let a mutation grow one file without shifting the others.
struct Fuzz_Case {
    File_Set set;
    bool from_memory = false;
    bool with_dump = false;

    /// Leaves out a file whose name would lead out of the folder.
    static Fuzz_Case Unpack(std::span<const uint8_t> bytes);
    std::vector<uint8_t> Pack() const;
};

}  // namespace pelm::test
