#pragma once

#include <span>

#include "dicom/attribute.h"

// Completes a data set's tree from the dictionaries and module tables, and drops the records of no further use.

namespace pelm {

/// Gives every record its dictionary entry, expected VR and description. The result counts the records that failed,
/// which none does. The items of the sequences of `list` that are `complemented` already are left alone.
int DICOM_Attribute_Complement(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                               std::span<const DICOM_Attribute* const> complemented = {});

/// Does for an item at `depth` what `DICOM_Attribute_Complement` does, on any thread, where that sends no message:
/// false, with part of it done, if the item holds a private record (whose tables only the loading thread may read) or
/// nests as deep as a cursor goes. Done twice, it gives what it gave once.
bool DICOM_Attribute_Complement_Silently(Attribute_List& item, int depth);

/// Describes a record of an odd group by its private creator, which is looked for in `list`.
void DICOM_Attribute_Complement_Private(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                                        const Attribute_List& list, DICOM_Attribute& attribute);

/// Sets the description and, unless `vr` is none, the expected VR.
[[gnu::format(printf, 3, 4)]] void DICOM_Attribute_Set_Description(DICOM_Attribute& attribute, VR vr,
                                                                   const char* format, ...);

/// Describe the records of the vendor compression groups.
void SPI_Complement_1000(Window_Handle context, DICOM_Attribute& attribute);
void SPI_Complement_7Fxx(Window_Handle context, DICOM_Attribute& attribute);

/// Copies each attribute's type, and its VR where it has none, from the module tree of the image's IOD.
void DICOM_Attribute_Complement_Module(Window_Handle context, DICOM_Sequence_Cursor& cursor,
                                       const Attribute_List& module_tree, Attribute_List& list);

/// What to remove besides invalid records, which always go.
enum class Remove_Filter : uint8_t {
    Invalid_Only = 0,
    Group_Lengths = 0x01,
    Deleted = 0x02,
    Retired = 0x04,
    Delimiters = 0x08,  ///< the records of items and delimiters
    Private = 0x10,
};
template <>
inline constexpr bool Is_Flag_Set<Remove_Filter> = true;

bool DICOM_Attribute_Remove_Filter(const DICOM_Attribute& attribute, Remove_Filter filter);

/// Removes what the filter selects from the whole tree, and the empty items at the end of each sequence. The result
/// counts the records rejected for their VR, which none is.
int DICOM_Attribute_Remove(Window_Handle context, Attribute_List& list, Remove_Filter filter);

}  // namespace pelm
