#pragma once

#include "dicom/attribute.h"

namespace pelm {

/// Sorts the cursor's item and all below it by tag, and reconciles records of the same tag. False if that list is
/// empty or missing. It is meant for module tables: it is quadratic, and moves item tags to the end.
bool DICOM_Attribute_Sort(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list);

/// Whether two neighbours must change places. Records of the same tag also get the same type, VR and removal marks.
[[nodiscard]] bool DICOM_Attribute_Sort_Compare(Window_Handle context, DICOM_Attribute& first, DICOM_Attribute& second);

}  // namespace pelm
