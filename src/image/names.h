#pragma once

#include <string>
#include <string_view>

#include "image/codes.h"
#include "image/format_code.h"

// Between the codes of a record and the words that users, rules files and headers have for them. Case matters.

namespace pelm {

struct Image_Header;

/// The format that a rules file means by a name such as "GE SIGNA-5"; `None` when there is none.
Format_Code Image_Format_From_Text(std::string_view text);

/// The one scan type that the text begins with, by its first four letters.
Scan_Type Image_Type_From_Text(std::string_view text);

/// The words for all the bits that are set, or "?".
std::string Image_Type_Text(Scan_Type bits);

/// The modality of a DICOM term. A retired term gives its successor and a warning; any other text gives `OT`.
Modality Image_Modality_From_Text(std::string_view text);

/// The DICOM term; "OT" for a modality without one.
const char* Image_Modality_Text(Modality modality);
const char* Image_Modality_Description(Modality modality);

/// Stores an age such as "045Y", "6m", "012D" or "003W" in the field of its unit; without a unit it is in years.
void Image_Header_Set_Age(Image_Header& ima, std::string_view text);

}  // namespace pelm
