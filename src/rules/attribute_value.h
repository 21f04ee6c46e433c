#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dicom/attribute.h"

// Moves values between attributes. The text of the listing will not do for that: it is cut short, rounds numbers and
// shows a known UID by its name.

namespace pelm {

/// The whole value as `DICOM_Attribute_Set_Value` takes it; none if it has no such form or cannot be fetched.
std::optional<std::string> Rules_Attribute_Text(Window_Handle context, const DICOM_Attribute& attribute);

// `target` with another value; none if its VR cannot hold that.
std::optional<DICOM_Attribute> Rules_With_Text(DICOM_Attribute target, std::string_view text);
std::optional<DICOM_Attribute> Rules_With_Value_Of(Window_Handle context, DICOM_Attribute target,
                                                   const DICOM_Attribute& source);

}  // namespace pelm
