#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "codecs/transfer_syntax.h"
#include "dicom_reader/modality_table.h"

namespace pelm {

/// What the DICOM header reader leaves in `g2.storage` for its pixel reader. Without entries there is no pixel data.
struct Storage_NEMA {
    NEMA_Compression_Code compression = NEMA_Compression_Code::None;
    bool lossy = false;  ///< the syntax lets decoded values differ from the cells that were compressed

    // An entry per compressed frame. Native frames lie back to back, and have one entry between them.
    std::vector<int32_t> file_offset;   ///< of its first byte
    std::vector<int32_t> image_offset;  ///< the same from the first frame's on, as an offset table has it
    std::vector<int32_t> image_size;    ///< of all its fragments together

    struct Fragment {
        int32_t offset = 0;
        int32_t size = 0;
    };
    std::vector<Fragment> fragments;  ///< of all compressed frames, in the order of the file

    std::optional<Value_Table> modality_table;  ///< that the values are looked up in once they are read

    // Native pixel data only.
    bool swapped_words = false;  ///< the two bytes of every 16-bit word are to be exchanged first
    bool subsampled = false;     ///< two pixels share their colour: Y, Y, Cb, Cr
    uint8_t skipped_bits = 0;    ///< of an earlier frame, with which the first word is shared
};

}  // namespace pelm
