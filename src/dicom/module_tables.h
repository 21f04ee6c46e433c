#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dicom/attribute.h"

// Module tables are text files that say which attributes an object of some kind (an IOD) should carry; private
// dictionaries, in the same syntax, name the attributes of a private creator. Each is read once, even if that fails.
// The tables read are the program's, kept for the thread that loads: loads come one at a time, and the settings and the
// clean-ups below are made while none runs, so nothing locks them.

namespace pelm {

extern std::string DICOM_Module_Dir;      ///< with its final '/'; empty for none
extern std::string Module_Override_Path;  ///< a table that goes first into every IOD's tree; empty for none
extern uint16_t Modality_Override;        ///< a modality code that replaces every image's own; 0 for none

/// Sets `DICOM_Module_Dir` and returns it.
const std::string& DICOM_Module_Set_Dir(std::string_view path);

/// The sorted tree of an IOD, shared with the cache and with the dictionary that it points into; null if it cannot be
/// read.
std::shared_ptr<const Attribute_List> Brovanter_Module_Read(Window_Handle context, std::string_view IOD_name);

/// The IOD's name for a modality code (two packed letters) and a number of frames.
std::string DICOM_Module_IOD_From_Modality(uint16_t modality, int64_t frames);

/// The IOD's name for the SOP class of a data set.
std::string DICOM_Module_IOD_From_UID(Window_Handle context, const Attribute_List& list);

/// Gives a private attribute the VR, description and deletion mark from its creator's dictionary, if that lists it.
[[nodiscard]] bool DICOM_Module_Read_Private(Window_Handle context, std::string_view creator,
                                             DICOM_Attribute& attribute);

/// Replaces a value by what `text` means for the attribute's VR; numbers are separated by backslashes.
/// False, and no value, for a VR that cannot be written as text.
[[nodiscard]] bool DICOM_Attribute_Set_Value(DICOM_Attribute& attribute, std::string_view text);

/// Forgets the IODs that have been read.
void DICOM_Module_Cleanup();

/// Forgets the private dictionaries that have been read.
void DICOM_Module_Private_Cleanup();

}  // namespace pelm
