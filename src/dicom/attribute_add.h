#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "dicom/attribute.h"
#include "foundation/date_time.h"
#include "foundation/name.h"

namespace pelm {

struct Date_And_Time {
    Pelm_Date date;
    Pelm_Time time;
};

// The kinds of value, and the VRs that take them.
using DICOM_Texts = std::vector<std::string>;  ///< AE, CS, LO, SH; AS, LT, ST, UT (one text); UI (pieces of one UID)
using DICOM_Integers = std::vector<int64_t>;   ///< IS, OB, OW, SL, SS, UL, US; AT (group, element); SQ (flags to set)
using DICOM_Reals = std::vector<double>;       ///< DS, FD, FL
using DICOM_Names = std::vector<Pelm_Name>;    ///< PN
using DICOM_Dates = std::vector<Pelm_Date>;    ///< DA
using DICOM_Times = std::vector<Pelm_Time>;    ///< TM
using DICOM_Date_Times = std::vector<Date_And_Time>;  ///< DT
using DICOM_Values =
    std::variant<DICOM_Texts, DICOM_Integers, DICOM_Reals, DICOM_Names, DICOM_Dates, DICOM_Times, DICOM_Date_Times>;

/// Puts a cleaned value into the cursor's item, unless the tag has one already:
///
///     DICOM_Attribute_Add(context, cursor, list, 0x0028, 0x0034, VR::IS, DICOM_Integers{2000, 1000});
///
/// Without values, or with a date or time that is not numeric, the record is empty.
void DICOM_Attribute_Add(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list, uint16_t group,
                         uint16_t element, VR vr, const DICOM_Values& values = {});

}  // namespace pelm
