#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dicom/attribute.h"

namespace pelm {

/// Lists a tree, a line per record, after a legend when the cursor is at depth 0.
void DICOM_Attribute_Stool(Window_Handle context, DICOM_Sequence_Cursor& cursor, const Attribute_List& list,
                           Level level);

void DICOM_Attribute_Stool_Tag(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                               const DICOM_Attribute& attribute, Level level);

/// The start of a value as the listing shows it; nothing for an empty value. Users' conversion rules compare this
/// text, so its form must not change.
std::optional<std::string> DICOM_Attribute_Value_String(const DICOM_Attribute& attribute);

/// A text for each value; none for a value of more than 1024 bytes or a VR that has no text form.
std::vector<std::string> DICOM_Attribute_Value_Strings(Window_Handle context, const DICOM_Attribute& attribute);

}  // namespace pelm
