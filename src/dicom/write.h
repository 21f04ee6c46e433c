#pragma once

#include "dicom/attribute.h"

// The writing side: handlers that fill the attributes which a module table requires.

namespace pelm {

/// True if it has filled the attribute. `argument` is the caller's, passed through.
using DICOM_Write_Fn = bool (*)(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                                const DICOM_Attribute& module_attribute, void* argument);

void DICOM_Write_Add_Group(uint16_t group, DICOM_Write_Fn handler);
void DICOM_Write_Add_Private(uint16_t group, DICOM_Write_Fn handler);
void DICOM_Write_Cleanup();

/// Offers the attribute to its group's handlers; failing those, one of type 2 or 2C is added empty.
/// False if a handler has done the work or the attribute has no type.
bool DICOM_Attribute_Write_Tag(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list,
                               const DICOM_Attribute& module_attribute, void* argument);

}  // namespace pelm
