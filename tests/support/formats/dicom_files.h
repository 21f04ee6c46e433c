#pragma once

#include <string_view>
#include <vector>

#include "support/dicom_builder.h"
#include "support/formats/file_set.h"
#include "support/streams.h"

namespace pelm::test {

/// Under a name that says nothing of its format.
File_Set DICOM_Files(const File_Builder& file);

/// `DICOM_Image` with a comment that makes any encoding of it long enough to be detected.
DICOM_Builder DICOM_Header(int columns, int rows, int frames = 1);

/// 3 x 2 pixels, and the same as ACR-NEMA would have it.
inline const std::vector<int> DICOM_Grey_Pixels = {1, 2, 300, -4, -5, -600};
DICOM_Builder DICOM_Grey();
DICOM_Builder ACR_NEMA_Grey(std::string_view version = "ACR-NEMA 2.0");

/// An unsigned image without pixel data.
DICOM_Builder DICOM_Colour(std::string_view photometric, int columns, int rows, int frames = 1, int bits = 8);

/// The header that goes with such frames.
DICOM_Builder DICOM_Header_For(const Frame_Layout& layout, int frames);

/// The same table for red, green and blue, at `first_tag` and the two after it.
void Set_Palettes(DICOM_Builder& image, uint32_t first_tag, VR vr, const std::vector<double>& words);

/// An item of the per-frame functional groups with a position and, unless it is 0, a rescale slope.
DICOM_Builder DICOM_Frame_Groups(double z, double slope = 0);

/// `DICOM_Grey` whose decimal strings are written with a decimal comma: spacing 0,7, position -125,5\-125,5\40,0,
/// thickness 2,5 and slope 1,5.
DICOM_Builder DICOM_Decimal_Commas();

/// Three frames 2 apart by their spacing, of which the per-frame groups place only two, at z 5 and 12.
DICOM_Builder DICOM_Enhanced_Few_Items();

/// The same with an item for the middle frame that holds only its time offset; with a `slope`, the first frame's
/// rescale differs from the others'.
DICOM_Builder DICOM_Enhanced_Timed_Middle(double slope = 0);

/// A Papyrus file of two `DICOM_Grey` images, numbered 1 and 2.
File_Builder Papyrus_File();

/// The file without the first sequence delimiter it holds, in either byte order, as some writers leave it out.
File_Builder Without_First_Sequence_Delimiter(const File_Builder& file);

/// 3 x 1 pixels of 1000, 1001 and 1002 in the private element of Elscint and Philips.
DICOM_Builder DICOM_Elscint(std::string_view compression);

}  // namespace pelm::test
