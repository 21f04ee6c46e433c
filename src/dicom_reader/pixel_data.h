#pragma once

#include <cstddef>

#include "dicom_reader/data_set.h"
#include "dicom_reader/storage.h"

// Finds the frames in the pixel-data element, and chooses who is to read them.

namespace pelm {

/// The list's own pixel data, which an icon in a sequence is not; null when it is absent or empty.
const DICOM_Attribute* Find_Pixel_Data(const Attribute_List& list);

/// Completes what the group handlers have stored of the pixels' number, size and byte order.
[[nodiscard]] bool Describe_Pixels(Window_Handle context, const Attribute_List& list, Image_Header& ima);

/// Sets the offset, storage kind and storage. It refuses pixel data that does not hold all the frames.
[[nodiscard]] bool Locate_Pixels(Data_Set& set, const Attribute_List& list, const DICOM_Attribute& pixels,
                                 Image_Header& ima);

/// Leaves the record to `NEMA_Read_Image`.
void Attach_Storage(Image_Header& ima, Storage_NEMA storage);

/// Makes a copy of a record the record of one of its frames. `all` is the storage of the whole, if it has one.
void Narrow_To_Frame(Image_Header& ima, const Storage_NEMA* all, size_t index);

/// The bits that a native frame takes in the file.
int64_t Stored_Frame_Bits(const Image_Header& ima, bool subsampled);

/// The fragments of a compressed frame.
std::span<const Storage_NEMA::Fragment> Frame_Fragments(const Storage_NEMA& storage, size_t index);

}  // namespace pelm
