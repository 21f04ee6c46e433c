#pragma once

#include "dicom/attribute.h"

// Turns the flat list of a stream into a tree.

namespace pelm {

/// Nests records by their delimiters and byte extents, settles their flags and VRs, and repairs faulty nesting with a
/// warning. An item's list begins with its item record, and the delimiters stay in the tree.
/// This form moves the records into the tree and allocates none: use it when the flat list is of no further use.
Attribute_List DICOM_Attribute_Format(Window_Handle context, Attribute_List&& flat);

/// The same with copies; `flat` keeps its records, their flags and VRs settled.
Attribute_List DICOM_Attribute_Format(Window_Handle context, Attribute_List& flat);

/// Drops a VR read that is none, and guesses one from the value where nothing is known. False if the VR read
/// contradicts the dictionary or the guess fails.
bool DICOM_Attribute_Check_VR(Window_Handle context, DICOM_Attribute& attribute);

/// Whether the record's dictionary entry, if it has one, lists `vr`; otherwise reports it.
bool DICOM_Attribute_Check_VR_Dictionary(const DICOM_Attribute& attribute, VR vr);

}  // namespace pelm
