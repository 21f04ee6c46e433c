// pelm_fuzz_rules: reads what libFuzzer makes as a rules file, then lists and applies it. Started by
// scripts/fuzz-rules.

#include "dicom/attribute_add.h"
#include "image/image_header.h"
#include "rules/parser.h"
#include "support/message_log.h"
#include "support/rules_state.h"

using namespace pelm;

namespace {

/// A value of each kind, the dates and times both as numbers and as text.
Image_Header Filled_Record() {
    Image_Header ima;
    ima.format = Format_Code::DICOM;
    ima.modality = Modality::CT;
    ima.g3.write().patient_ID = "0012345";
    ima.g4.manufacturer = "ACME";
    Make_Pelm_Name_From_Str(ima.g3.write().patient_name, "SMITH^JOHN");
    Pelm_Date_Set_Str(ima.g1.study_date, "19990305", "yyyymmdd");
    Pelm_Time_Set_Str(ima.g1.study_time, "102005", "hhmmss");
    Pelm_Date_Set(ima.g3.write().birth_date, 1950, 6, 7);

    DICOM_Sequence_Cursor cursor;
    const auto add = [&](uint16_t group, uint16_t element, VR vr, const DICOM_Values& values) {
        DICOM_Attribute_Add(Main_Window, cursor, ima.DICOM_attributes.writable(), group, element, vr, values);
    };
    add(0x0008, 0x0016, VR::UI, DICOM_Texts{"1.2.840.10008.5.1.4.1.1.2"});
    add(0x0008, 0x0070, VR::LO, DICOM_Texts{"ACME"});
    add(0x0008, 0x1140, VR::SQ, {});
    add(0x0018, 0x1310, VR::US, DICOM_Integers{0, 256, 128, 0});
    add(0x0018, 0x9087, VR::FD, DICOM_Reals{0.1});
    add(0x0028, 0x1201, VR::OW, DICOM_Integers{1, 2});
    return ima;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Image_Header filled = Filled_Record();
    const test::Message_Log log;
    const test::Rules_State state;

    Rules_Read_Text(Main_Window, {reinterpret_cast<const char*>(data), size});
    Pelm_Rules_Print(Main_Window, Level::Report);
    for (Image_Header ima : {filled, Image_Header()}) Pelm_Rules_Apply(Main_Window, ima);
    return 0;
}
