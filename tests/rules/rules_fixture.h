#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "dicom/attribute.h"
#include "image/image_header.h"
#include "rules/parser.h"
#include "support/message_log.h"
#include "support/rules_state.h"

namespace pelm::test {

/// A record as a reader leaves it, with its dates and times still as text.
class Rules_Fixture : public testing::Test {
protected:
    Rules_Fixture() {
        ima.format = Format_Code::Analyze_Big;
        ima.modality = Modality::CT;
        ima.scan_type = Scan_Type::Axial;
        ima.image_flags = Image_Flag::Trusted_Pixels;
        ima.x = 512;
        ima.y = 256;
        ima.g1.series_num = 7;
        ima.g1.spacing.x = 0.5F;
        ima.g3.write().patient_ID = "0012345";
        ima.g3.write().patient_sex = 'M';
        ima.g4.manufacturer = "ACME Medical";
        ima.g4.model = "Scan 200";
        Make_Pelm_Name_From_Str(ima.g3.write().patient_name, "SMITH^JOHN^A");
        Pelm_Date_Set_Str(ima.g1.study_date, "19990305", "yyyymmdd");
        Pelm_Time_Set_Str(ima.g1.study_time, "102005", "hhmmss");
        Pelm_Date_Set_Str(ima.g3.write().birth_date, "300607", "yymmdd");
        Add(0x00080070, VR::LO, "ACME");
        Add(0x00180050, VR::DS, "7.5 ");
    }

    DICOM_Attribute& Add(DICOM_Tag tag, VR vr, std::string value) {
        DICOM_Attribute& added = ima.DICOM_attributes.writable().emplace_back();
        added.flags = Attribute_Flag::From_Data_Set;
        added.group = static_cast<uint16_t>(tag >> 16);
        added.element = static_cast<uint16_t>(tag);
        added.vr = vr;
        added.set_value(std::move(value));
        return added;
    }

    /// The bytes of an attribute, or "(absent)".
    std::string Value_Of(DICOM_Tag tag) const {
        const auto* found = DICOM_Attribute_Find(ima.DICOM_attributes.list(), tag);
        return found ? found->data : "(absent)";
    }

    /// Reads a rules file and applies it. The log then holds the messages of both.
    int Apply(const std::string& file) {
        log.Clear();
        Rules_Read_Text(Main_Window, file);
        return Pelm_Rules_Apply(Main_Window, ima);
    }

    /// The same for actions alone, the first of which is on line 2.
    int Do(const std::string& actions) { return Apply("if 1 {\n" + actions + "\n}"); }

    Message_Log log;
    Rules_State state;
    Image_Header ima;
};

}  // namespace pelm::test
