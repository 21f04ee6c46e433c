#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "support/formats/file_set.h"

namespace pelm::test {

inline File_Set GE_File(const File_Builder& file) { return {{{"scan", file}}}; }
inline File_Set GE_File(std::string_view text) { return {{{"scan", text}}}; }

/// Where the image block of a PACE file starts.
constexpr size_t PACE_Image = 512;

/// A head-first, supine CT slice of 4 x 2 plain pixels, 1 to 7 and -8, over 200 mm.
File_Builder PACE_File();

/// The same header with these code bytes.
File_Builder PACE_Compressed(std::initializer_list<uint8_t> code);

/// 3 x 2 pixels: 1 to 5 and -6.
File_Builder Sytec_File();

// Where the sections of a CT 9800 file start.
constexpr size_t CT9800_Exam = 1024, CT9800_Image = 1536, CT9800_Map = 2048;

/// An axial slice of `size` x `size` pixels over 100 mm. With half-widths, its image map is on.
File_Builder CT9800_File(int size, const std::vector<int>& half_widths, std::initializer_list<uint8_t> code);
constexpr size_t CT9800_Data_Position_At = 76;  ///< in words, in the directory

/// A PET export as far as its two frames, "F1" of two slices and "F2" of one.
std::string GEMS_PET_Start();

/// An image line and its binary block: 2 x 1 pixels, `pixel` and its negative.
std::string GEMS_PET_Slice(const std::string& frame, int slice, int pixel);

/// One first record, and this many in the second area.
File_Builder Lunar_File(int records);

}  // namespace pelm::test
