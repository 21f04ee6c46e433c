#pragma once

#include <map>

#include "support/formats/file_set.h"
#include "support/streams.h"

namespace pelm::test {

/// The picture of the next three files, as `Pixels` gives it without the opacity: 2 x 2, red and green over blue and
/// red.
inline const std::vector<int> Four_Pixels = {0x0000FF, 0x00FF00, 0xFF0000, 0x0000FF};

File_Builder BMP_File();
File_Builder GIF_File();
File_Builder PNG_File();

struct TIFF_Page {
    /// Describes the frame as uncompressed grey or RGB in strips of that many rows, or in one.
    explicit TIFF_Page(const Test_Frame& frame, Byte_Order order = Byte_Order::Little, size_t rows_per_strip = 0);

    std::map<int, std::vector<int>> numbers;  ///< by tag; the offsets and sizes of `parts` are added
    std::map<int, std::string> texts;
    std::vector<Stream> parts;  ///< strips, or tiles when there is a tile width
};

/// The pages' pixels come last, so that a cut file loses those first.
File_Builder TIFF_File_Of(std::vector<TIFF_Page> pages, Byte_Order order = Byte_Order::Little);

/// The frame in deflated tiles of 16 x 16, its samples in that byte order.
TIFF_Page TIFF_Tiled_Page(const Test_Frame& frame, Byte_Order order = Byte_Order::Little);

/// A grey frame of 9 to 15 bits stored, its samples packed with the highest bit first and each row ending on a byte: in
/// strips of that many rows, or in uncompressed tiles of 16 x 16 when that is 0; with each byte's bits reversed, as the
/// fill-order tag then says, when `lowest_bit_first`.
TIFF_Page TIFF_Packed_Page(const Test_Frame& frame, size_t rows_per_strip, bool lowest_bit_first = false);

}  // namespace pelm::test
