#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "image/image_header.h"
#include "platform/window_handle.h"

namespace pelm {

/// The pixel reader for uncompressed data: at `ima_offset`, or frame by frame at `ima_offset_vect`, in `file_data` or
/// the memory input. It allocates nothing until it knows that the input holds all the frames.
[[nodiscard]] bool Image_Read_Generic(Window_Handle context, Image_Header& ima);

/// Keeps the many records of a small file from all reading the same bytes into gigabytes of pixels.
class Overlap_Tally {
public:
    /// Counts the bytes that were read for a record. False, after an error, once its file has given far more than it
    /// holds.
    [[nodiscard]] bool Add(Window_Handle context, const Image_Header& ima, int64_t bytes);

private:
    std::map<std::pair<std::string, const char*>, int64_t> totals_;  ///< by file or memory input
};

/// The error for an `ima_offset_vect` with fewer entries than the record has frames. Always false.
bool Report_Missing_Frame_Offsets(Window_Handle context, const Image_Header& ima);

}  // namespace pelm
