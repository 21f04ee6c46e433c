#include "rules/locate.h"

#include "rules_fixture.h"

namespace pelm::test {
namespace {

using Rules_Locate_Test = Rules_Fixture;
using Type = Rules_Value_Type;

// Rules files compare and assign by these types, so a field whose C++ type changes must not change them.
TEST_F(Rules_Locate_Test, Every_Variable_Has_The_Type_Of_Its_Table) {
    const std::pair<Type, std::vector<std::string>> table[] = {
        {Type::Text,
         {"PROG_NAME",
          "PROG_VERSION",
          "PROG_DATE",
          "CURRENT_USER",
          "CURRENT_STATION",
          "TEMPLATE_TIME",
          "TEMPLATE_DATE",
          "FILE_PATH",
          "FILE_NAME",
          "FILE_EXT",
          "USER_0",
          "USER_F",
          "STRING_9",
          "PATH_0",
          "MANUFACTURER",
          "MODEL",
          "PATIENT_NAME_FAMILY",
          "OPERATOR_NAME_SUFFIX",
          "PHYSICIAN_NAME_GIVEN",
          "RADIOLOGIST_NAME_PREFIX",
          "PATIENT_ID",
          "HOSPITAL",
          "STUDY_ID",
          "ACCESSION",
          "STUDY_DESCRIPTION",
          "SERIES_DESCRIPTION",
          "IMAGE_COMMENTS",
          "PATIENT_COMMENTS",
          "PATIENT_HISTORY",
          "PATIENT_DIAGNOSTIC",
          "COMMENT_1",
          "COMMENT_9",
          "PHOTOMETRIC",
          "SCAN_SEQUENCE",
          "\"text\""}},
        {Type::Int8, {"TRACE_MODE", "AUDIT_MODE", "PATIENT_SEX"}},
        {Type::UInt8, {"BACKGROUND_R", "BACKGROUND_G", "BACKGROUND_B"}},
        {Type::UInt16, {"IMAGE_ROWS", "IMAGE_COLUMN"}},
        {Type::Int32, {"INT_0", "PIXEL_FILL", "7", "16"}},
        {Type::UInt32,
         {"STUDY_DATE_TIME", "SERIES_DATE_TIME", "ACQUISITION_DATE_TIME", "IMAGE_DATE_TIME", "STUDY_NUM", "SERIES_NUM",
          "ACQUISITION_NUM", "IMAGE_NUM"}},
        {Type::Float,
         {"FLOAT_0",
          "WINDOW_CENTER",
          "WINDOW_WIDTH",
          "PATIENT_WEIGHT",
          "PIXEL_OFFSET",
          "PIXEL_SCALE",
          "RESCALE_INTERCEPT",
          "RESCALE_SLOPE",
          "FLOAT_MIN",
          "FLOAT_MAX",
          "FLOAT_OFFSET",
          "FLOAT_SCALE",
          "IMAGE_POS_X",
          "IMAGE_POS_Y",
          "IMAGE_POS_Z",
          "IMAGE_ORIENTATION_H_X",
          "IMAGE_ORIENTATION_H_Y",
          "IMAGE_ORIENTATION_H_Z",
          "IMAGE_ORIENTATION_V_X",
          "IMAGE_ORIENTATION_V_Y",
          "IMAGE_ORIENTATION_V_Z",
          "PIXEL_SPACING_H",
          "PIXEL_SPACING_V",
          "PIXEL_SPACING_D",
          "GANTRY_TILT",
          "TABLE_POSITION",
          "IMAGE_POS_D",
          "SCAN_DIAMETER",
          "SCAN_TIME",
          "CT_TUBE_VOLTAGE",
          "CT_TUBE_CURRENT",
          "CT_EXPOSURE",
          "MR_FIELD_STRENGTH",
          "MR_TR",
          "MR_TE",
          "MR_TI",
          "1e3",
          "1.5.2"}},
        {Type::Name, {"PATIENT_NAME", "OPERATOR_NAME", "PHYSICIAN_NAME", "RADIOLOGIST_NAME"}},
        {Type::Date, {"CURRENT_DATE", "PATIENT_DOB", "STUDY_DATE", "SERIES_DATE", "ACQUISITION_DATE", "IMAGE_DATE"}},
        {Type::Time, {"CURRENT_TIME", "STUDY_TIME", "SERIES_TIME", "ACQUISITION_TIME", "IMAGE_TIME"}},
        {Type::Format, {"FORMAT"}},
        {Type::Scan_Type, {"SCAN_TYPE"}},
        {Type::Modality, {"MODALITY"}},
        {Type::Attribute, {"(0008,0070)", "(0008,103e)"}},
        {Type::Flags, {"IMAGE_FLAG", "0x10"}},
    };
    for (const auto& [type, tokens] : table) {
        for (const std::string& token : tokens) {
            const auto value = Rules_Locate(Main_Window, token, ima);
            ASSERT_TRUE(value) << token;
            EXPECT_EQ(To_Number(value->type()), To_Number(type)) << token;
        }
    }
}

// An action may delete an attribute that an operand of the same action stands for.
TEST_F(Rules_Locate_Test, An_Attribute_That_Is_Gone_Reads_As_Absent_And_Takes_No_Value) {
    auto first = Rules_Locate(Main_Window, "(0008,0070)", ima);
    auto second = Rules_Locate(Main_Window, "(0008,0070)", ima);
    ASSERT_TRUE(first && second);
    first->get<Rules_Attribute>()->erase(Main_Window);

    auto& gone = *second->get<Rules_Attribute>();
    EXPECT_EQ(gone.read(), nullptr);
    EXPECT_EQ(Rules_Value_To_Text(*second, Text_Form::Display), "");
    EXPECT_EQ(Rules_Value_To_Double(*second, 2), 0);
    EXPECT_FALSE(gone.replace(DICOM_Attribute()));
    gone.erase(Main_Window);
    EXPECT_EQ(ima.DICOM_attributes.list().size(), 1U);
    EXPECT_EQ(DICOM_Attribute_Find(ima.DICOM_attributes.list(), 0x00080070), nullptr);
}

}  // namespace
}  // namespace pelm::test
