#pragma once

#include "support/formats/file_set.h"

namespace pelm::test {

File_Set Philips_File(const File_Builder& file);

/// The header of an axial CT slice of a supine patient, head first.
File_Builder HDL1_CT_Header(int x, int y, std::string_view compression = " ");

/// The header of a sagittal MR slice.
File_Builder HDL1_MR_Header(int x, int y);

File_Builder HDL1_Compack_File();    ///< 4 x 3
File_Builder HDL1_Pack_File(int y);  ///< 320 columns; its values count from 0 and start again at 10000

/// The image chunk begins at 108.
File_Builder MRH1_File(const std::vector<uint8_t>& deltas);

File_Builder QLAB_File(std::string_view keys, std::string_view rest);

/// The fields of a 3 x 2 axial slice, to which more can be added before the pixels.
File_Builder JUSTFF_Fields(bool placed = true);
void JUSTFF_Add(File_Builder& file, int tag, int type, std::string_view value);
void JUSTFF_Add_Float(File_Builder& file, int tag, double value);
File_Builder JUSTFF_With_Pixels(File_Builder fields);

}  // namespace pelm::test
