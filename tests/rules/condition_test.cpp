#include "rules_fixture.h"

namespace pelm::test {
namespace {

using testing::HasSubstr;

class Rules_Condition : public Rules_Fixture {
protected:
    bool Holds(const std::string& condition) { return Apply("if " + condition + "\nINT_9 = 1") == 1; }

    void Expect(bool holds, std::initializer_list<const char*> conditions) {
        for (const char* condition : conditions) {
            EXPECT_EQ(Holds(condition), holds) << condition;
            EXPECT_EQ(log.Text(), "") << condition;
        }
    }
};

TEST_F(Rules_Condition, Operand_Alone_Is_Present_Or_Not_Zero) {
    Add(0x00100040, VR::CS, "");
    Pelm_Date_Set_Str(ima.g1.series_date, "19700101", "yyyymmdd");  // too early to be valid
    Pelm_Time_Set_Str(ima.g1.series_time, "ab", "hh");
    Expect(true, {"SERIES_NUM", "PATIENT_ID", "USER_F", "PIXEL_SPACING_H", "GANTRY_TILT", "PATIENT_NAME", "STUDY_DATE",
                  "CURRENT_TIME", "(0008,0070)", "(0010,0040)", "((1))"});
    Expect(false, {"INT_0", "HOSPITAL", "STRING_0", "TABLE_POSITION", "OPERATOR_NAME", "IMAGE_TIME", "(0008,103e)",
                   "(0008,103E)", "SERIES_DATE", "SERIES_TIME"});
    Expect(true, {"SERIES_DATE == 0", "SERIES_TIME == 0"});
    EXPECT_EQ(Value_Of(0x0008103E), "");  // added, yet absent for the rules until it has a value
    Do("(0008,103E) = \"x\"");
    Expect(true, {"(0008,103E)"});
}

TEST_F(Rules_Condition, Texts_Contain_And_Codes_Equal) {
    Expect(true, {R"(PATIENT_ID == "123")", R"(PATIENT_ID != "456")", R"(PATIENT_ID == "")", "HOSPITAL == 0",
                  "0 != PATIENT_ID", R"(HOSPITAL == "0")", R"((0008,0070) == "CM")", "MANUFACTURER == (0008,0070)",
                  "(0008,0080) == 0", R"(MODALITY == "CT")", R"("MR" != MODALITY)", "MODALITY == 0x4354",
                  R"(FORMAT == "ANALYZE")", R"(SCAN_TYPE == "AXIAL")"});
    Expect(false, {R"("123" == PATIENT_ID)", R"(MANUFACTURER == "acme")", "PATH_0 == 0", R"(MODALITY == "C")",
                   "MODALITY == HOSPITAL"});
}

TEST_F(Rules_Condition, Dates_Times_And_Names_Compare_On_Converted_Copies) {
    const Image_Header before = ima;
    Expect(true, {R"(STUDY_DATE < "20000101")", R"(STUDY_DATE > "19990304")", R"(STUDY_DATE == "19990305")",
                  R"("19990101" < STUDY_DATE)", R"("20000101" >= STUDY_DATE)", R"(PATIENT_DOB < "19700101")",
                  R"(PATIENT_DOB == "19300607")", "PATIENT_DOB < STUDY_DATE", "STUDY_DATE < CURRENT_DATE",
                  "SERIES_DATE == 0", "STUDY_TIME != 0", R"("102004" < STUDY_TIME)", R"(STUDY_TIME <= "102005")",
                  R"(PATIENT_NAME == "smith^john")", R"("JONES" < PATIENT_NAME)", "OPERATOR_NAME == 0",
                  "STUDY_DATE_TIME == 3190443605"});
    Expect(false, {R"(STUDY_DATE < "19900101")", R"("20000101" < STUDY_DATE)", R"(PATIENT_DOB > "19700101")",
                   "STUDY_DATE_TIME == 3190443604"});
    EXPECT_EQ(ima.g1.study_date, before.g1.study_date);
    EXPECT_EQ(ima.g1.study_time, before.g1.study_time);
    EXPECT_EQ(ima.g3->birth_date, before.g3->birth_date);
}

TEST_F(Rules_Condition, Integers_Are_Exact_And_Floats_Single) {
    ima.g1.image_num = 16777217;
    Expect(true, {"IMAGE_NUM > 16777216", "IMAGE_NUM & 1", "IMAGE_NUM == 16777216.0", "PIXEL_SPACING_H == 5e-1",
                  "PATIENT_SEX == 77", "IMAGE_ROWS > IMAGE_COLUMN", "(0 - 10) < 0", "(10 - 3 - 2) == 9", "(7 / 2) == 3",
                  "(7.5 * 2) == 15", "(7 % 4) == 3", "(5 ^ 1) == (4 | 0)", "(0x80000004 & 0x80000000) == 0x80000000",
                  "(1 == 2) || (3)", "(IMAGE_FLAG & 4) && (1 <= 1)"});
    Expect(false, {"IMAGE_FLAG & 8", "(1) && (0)", "1e30 * 1e30", "0xFFFFFFFF * 0xFFFFFFFF"});
}

TEST_F(Rules_Condition, What_Cannot_Be_Evaluated_Warns_And_Does_Not_Hold) {
    for (const char* condition :
         {R"(MODALITY < "CT")", "MODALITY == 1.5", R"(PATIENT_SEX == "M")", R"(PATIENT_ID < "9")", "(0018,0050) > 5",
          "(1) || SERIES_NUM", "STUDY_DATE < 0", "STUDY_DATE == HOSPITAL", "STUDY_DATE == STUDY_TIME", "1 / 0",
          "1.5 / 0", "1 % 0.5", "5 @ 2", "PATIENT_SEX"}) {
        EXPECT_FALSE(Holds(condition)) << condition;
        EXPECT_EQ(log.Count("WARNING: Syntax error in rule file, line:1"), 1) << condition;
    }
    EXPECT_THAT(log.Text(), HasSubstr("Rules file line 1: type=3 is unsuported!"));

    for (const std::string token :
         {"x", "modality", "INT_10", "USER_10", "FLOAT_", "0xZ", "(0009,1001)", "(00G8,0070)"}) {
        EXPECT_FALSE(Holds("1 != " + token));
        EXPECT_THAT(log.Text(), HasSubstr("Rules file line 1: Unable to locate variable:" + token));
    }
}

}  // namespace
}  // namespace pelm::test
