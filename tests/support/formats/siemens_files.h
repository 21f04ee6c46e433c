#pragma once

#include "support/dicom_builder.h"
#include "support/formats/file_set.h"

// Unless said otherwise, the patient is DOE^JANE, ID "P42", and the image has 3 x 2 pixels with the values 1 to 6.

namespace pelm::test {

/// The same pixels for every data type; in matrix m they are larger by 10 * m.
/// Each directory block is followed by its matrices, of two blocks each, so the first subheader is at 1024.
File_Builder ECAT_File(int matrices = 1, int data_type = 6);

File_Builder Vision_File(std::string_view model = "MAGNETOM VISION");

/// Sections at 512 (installation), 1024 (measurement) and 2048 (text).
File_Builder NUMARIS_1_File();

/// Sections at 512 (installation), 1024 (patient), 2048 (image), 3072 (measurement) and 4096 (text), so that a record
/// size of 1024 reaches them too.
File_Builder NUMARIS_2_File(int record_size = 512);

/// An axial slice; the pixels after the first six are 0.
File_Builder Somatom_Plus_File(int matrix = 256);

File_Builder Somatom_Plus_4_File();

/// 3 x 3 pixels: 1 to 9, or delta codes for `Somatom_DR_Decoded`.
File_Builder Somatom_DR_File(bool compressed);
inline const std::vector<int> Somatom_DR_Decoded = {100, 105, 103, 0, 0, 0, 0, 73, 0};
File_Builder Somatom_DR_On_Tape(const File_Builder& file);

/// Two points. The lines are put at the end of the header.
File_Builder RDA_File(std::string_view lines = "");

/// Two slices of bytes, 1 to 12, at 0x800. The lines are put at the end of the header.
File_Builder SPF_File(std::string_view lines = "");

/// A 3 x 2 DICOM image of that station with a native header in its private element.
DICOM_Builder With_Native_Header(std::string_view station, const File_Builder& header);

inline File_Set Siemens_Files(const File_Builder& file, Format_Code forced = Format_Code::None) {
    return {{{"1234-5.ima", file}}, forced};
}

}  // namespace pelm::test
