#pragma once

#include <cstdint>
#include <vector>

namespace pelm {

/// What the DICOM header reader leaves in `g2.storage` for its pixel reader. Each array has an entry per frame.
struct Storage_NEMA {
    std::vector<int32_t> file_offset;
    std::vector<int32_t> image_offset;
    std::vector<int32_t> image_size;
};

}  // namespace pelm
