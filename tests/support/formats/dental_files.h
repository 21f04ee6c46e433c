#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

/// As late in the key block as the marker may come.
inline constexpr int JMorita_Last_Marker_At = 4096 - 32;

/// Two slices of 3 x 2 pixels, 1 to 6 and -1 to -6, behind a key block that holds `keys`, with the marker at
/// `marker_at` in it.
File_Builder JMorita_Volume(std::string_view keys, int marker_at = JMorita_Last_Marker_At);

/// A volume with all its keys, then "comment.dat" and "ver_ctrl.txt".
File_Set JMorita_Files();

/// A gzip member, padded to a size that detection looks at.
std::vector<uint8_t> Sirona_Member(const File_Builder& content);

/// Slice 57 with 3 x 2 pixels, its acquisition file, and a description of the volume that holds `elements`.
File_Set Sirona_Files(std::string_view elements = "<VolSizeX>3</VolSizeX><VolSizeY>2</VolSizeY>");

}  // namespace pelm::test
