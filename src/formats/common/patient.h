#pragma once

#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/image_header.h"

// The letters that headers of different makers have for the patient.

namespace pelm {

/// Stores an age whose unit is 'Y', 'M' or 'D' in either case, and no other.
inline void Set_Age(Image_Group_Patient& patient, int count, char unit) {
    const auto age = Saturate<uint16_t>(count);
    switch (To_Upper(unit)) {
        case 'Y': patient.age_years = age; break;
        case 'M': patient.age_months = age; break;
        case 'D': patient.age_days = age; break;
        default: break;
    }
}

/// 'S' supine, 'P' prone, 'L' or 'R' on that side; any other letter changes nothing.
inline void Set_Posture_From_Letter(Image_Group_Patient& patient, char letter) {
    switch (letter) {
        case 'S': patient.patient_position = Patient_Position::Supine; break;
        case 'P': patient.patient_position = Patient_Position::Prone; break;
        case 'L': patient.patient_position = Patient_Position::Decubitus_Left; break;
        case 'R': patient.patient_position = Patient_Position::Decubitus_Right; break;
        default: break;
    }
}

}  // namespace pelm
