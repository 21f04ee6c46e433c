#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "image/image_header.h"
#include "platform/window_handle.h"

// Files that no reader recognises, read as the user describes them.

namespace pelm {

enum class Raw_Pixel { Grey_8, Grey_16, Grey_32, Float_32, Float_64, RGB, RGBA };

struct Raw_Layout {
    int64_t columns = 256;
    int64_t rows = 256;
    int64_t images = 1;
    int64_t offset = 0;  ///< the bytes before the first pixel
    Raw_Pixel pixel = Raw_Pixel::Grey_16;
    bool is_signed = false;   ///< of grey integers
    bool big_endian = false;  ///< of samples wider than a byte
    bool planar = false;      ///< of colour
    bool bottom_row_first = false;

    bool operator==(const Raw_Layout&) const = default;
};

/// A first proposal: one square image at the end of the file.
Raw_Layout Raw_Layout_Guess(int64_t file_size);

/// The size of a file that holds just this layout; nothing when a number is out of range.
std::optional<int64_t> Raw_Layout_Size(const Raw_Layout& layout);

/// The file's 2-D images; none, after a message, when it cannot be read that way.
Header_List Raw_Layout_Load(Window_Handle context, const std::string& path, const Raw_Layout& layout, int room);

}  // namespace pelm
