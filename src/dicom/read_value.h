#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dicom/attribute.h"
#include "foundation/date_time.h"
#include "foundation/name.h"

// Typed values of an attribute. Each reader goes by `vr` or, without one, by the attribute's effective VR, and returns
// the values that it found, and only them. An empty value or a VR that the reader does not take gives nothing.
// Texts, numbers and buffers are fetched from their source if they were deferred.

namespace pelm {

/// DA or DT, as a text with its template; the first of several dates.
std::optional<Pelm_Date> NEMA_Read_Value_Date(Window_Handle context, const DICOM_Attribute& attribute,
                                              VR vr = VR::None);

/// TM, and the time of a DT, as a text with its template; a DT's in the time zone in which it was written.
std::optional<Pelm_Time> NEMA_Read_Value_Time(Window_Handle context, const DICOM_Attribute& attribute,
                                              VR vr = VR::None);

/// PN.
std::vector<Pelm_Name> NEMA_Read_Value_Name(Window_Handle context, const DICOM_Attribute& attribute, VR vr = VR::None);

/// AE, CS, LO, SH, UC and UI split at backslashes; AS, LT, OB, ST, UN, UR and UT whole. Blanks stay, and a NUL ends
/// the value.
std::vector<std::string> NEMA_Read_Value_String(Window_Handle context, const DICOM_Attribute& attribute,
                                                VR vr = VR::None);

/// DS (truncated), IS, SS, OW, US, UH, SL, UL and AT.
std::vector<int32_t> NEMA_Read_Value_Int(Window_Handle context, const DICOM_Attribute& attribute, VR vr = VR::None);

/// DS, IS, FL and FD.
std::vector<float> NEMA_Read_Value_Float(Window_Handle context, const DICOM_Attribute& attribute, VR vr = VR::None);

/// OB, OW, OX and UN: a copy of the bytes as they are, to be read in the attribute's byte order.
std::optional<Bytes> NEMA_Read_Value_Buffer(Window_Handle context, const DICOM_Attribute& attribute, VR vr = VR::None);

}  // namespace pelm
