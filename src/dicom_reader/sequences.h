#pragma once

#include "dicom_reader/value.h"

// The sequences of ultrasound and nuclear medicine whose items fill the arrays of a record.

namespace pelm {

void Store_US_Regions(const Element_Value& sequence, Image_Header& ima);

void Store_Energy_Windows(const Element_Value& sequence, Image_Header& ima);
void Store_Phases(const Element_Value& sequence, Image_Header& ima);
void Store_Rotations(const Element_Value& sequence, Image_Header& ima);
void Store_Gating(const Element_Value& sequence, Image_Header& ima);

}  // namespace pelm
