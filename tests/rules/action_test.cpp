#include "rules/action.h"

#include "dicom/value_source.h"
#include "foundation/format.h"
#include "image/load_scope.h"
#include "rules_fixture.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;
using testing::HasSubstr;
using Rules_Action = Rules_Fixture;

TEST_F(Rules_Action, Runs_In_File_Order_Until_An_Error) {
    const std::string file = R"(
        if 0
            if 1
                REPORT "never"
        if 1 {
            REPORT "a"
            if 1
                AUDIT "b %s " SERIES_NUM
            if 0
                REPORT "never"
            WARNING "c " HOSPITAL OPERATOR_NAME NOTHING
            if 1
                ERROR "d"
            INT_0 = 1
        }
        if 1
            INT_1 = 1)";
    EXPECT_EQ(Apply(file), Record_Rejected);
    EXPECT_EQ(log.Text(), "a\nb %s 7\n    WARNING: c (undefined)(undefined)(undefined)\n    ERROR: d\n");
    EXPECT_EQ(log.Entries().at(1).level, Level::Audit);
    EXPECT_EQ(Local_Var_Int[0] + Local_Var_Int[1], 0);

    const Load_Scope load;  // as on the later records of a file
    Load_Scope::Set_First_Record_Processed(true);
    EXPECT_EQ(Apply(file), 4);
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Local_Var_Int[0] + Local_Var_Int[1], 2);
}

TEST_F(Rules_Action, Stores_What_The_Target_Takes) {
    const struct {
        std::string target, assignment;
        const char* shown;
    } cases[] = {
        {"INT_0", " = 2 * 3 + 4", "14"},
        {"INT_0", " = (2 * 3) + 4.9", "10"},
        {"INT_0", "=-1", "-1"},
        {"INT_0", "=2*-3", "-6"},
        {"INT_0", " = 1e30", "0"},
        {"INT_0", " = 0x80000000 % (-1)", "0"},
        {"INT_0", " = PATIENT_DOB", "19300607"},
        {"INT_0", " = STUDY_TIME + PATIENT_ID + HOSPITAL", "114350"},
        {"FLOAT_0", " = -7 @ 3", "-1.0000"},
        {"FLOAT_0", " = 1e-3 * (0018,0050)", "0.0075"},
        {"IMAGE_NUM", " = -1", "4294967295"},
        {"IMAGE_ROWS", " = 65537", "1"},
        {"BACKGROUND_G", " = 300", "44"},
        {"IMAGE_FLAG", " = IMAGE_FLAG + 0x100", "0x0104"},
        {"TRACE_MODE", " = -2", "-2"},
        {"PATIENT_SEX", R"( = "Female")", "70"},
        {"PATIENT_SEX", " = HOSPITAL", "0"},
        {"USER_A", R"( = PATIENT_ID "_" SERIES_NUM "_" PATIENT_DOB)", "0012345_7_07 Jun 1930"},
        {"USER_A", " = HOSPITAL", "(undefined)"},
        {"IMAGE_DATE", R"( = "19700102")", "02 Jan 1970"},
        {"IMAGE_DATE", " = STUDY_DATE", "05 Mar 1999"},
        {"IMAGE_TIME", R"( = "23:59:01")", "23:59:01"},
        {"MODALITY", R"( = "MG")", "Mammography"},
        {"SCAN_TYPE", R"( = "SCOUT")", "SCOUT"},
        {"PHYSICIAN_NAME", " = PATIENT_NAME", "SMITH, JOHN A"},
        {"PATIENT_NAME", " = PATIENT_NAME_GIVEN", "JOHN"},
        {"PHYSICIAN_NAME", " = PATIENT_NAME", "JOHN"},
    };
    for (const auto& [target, assignment, shown] : cases) {
        Do(target + assignment + "\nREPORT " + target);
        EXPECT_EQ(log.Text(), shown + "\n"s) << target << assignment;
    }

    Do("REPORT (7 / 2) \" \" (7 / 2.0) \" \" (SERIES_NUM - 8)");
    EXPECT_EQ(log.Text(), "3 3.5000 4294967295\n");
    Do("FORMAT = \"DICOM\"");
    EXPECT_EQ(ima.format, Format_Code::DICOM);
    Do("FORMAT = FORMAT + 1");
    EXPECT_EQ(To_Number(ima.format), To_Number(Format_Code::DICOM) + 1);
}

TEST_F(Rules_Action, A_Word_That_Is_Assigned_To_Is_A_Variable_Though_It_Begins_As_A_Keyword) {
    const struct {
        const char* line;
        int audit, trace;
    } cases[] = {
        {"AUDIT_MODE = 1", 1, 0},  {"AUDIT_MODE=2", 2, 0},  {"AUDIT_MODE = TRACE_MODE + 3", 3, 0},
        {"TRACE_MODE =-2", 0, -2}, {"AUDIT_MODE 1", 0, 0},  {"AUDIT_MODE \"= 1\"", 0, 0},
        {"AUDIT = 1", 0, 0},       {"DELETE_ME = 1", 0, 0},
    };
    for (const auto& [line, audit, trace] : cases) {
        Audit_Mode = 0;
        Trace_Level = 0;
        Do(line);
        EXPECT_EQ(Audit_Mode, audit) << line;
        EXPECT_EQ(Trace_Level, trace) << line;
    }
    Audit_Mode = 0;

    // The action keeps its word and its first letters.
    Do("AUDIT_MODE 1\nAUD \"x\"\nAUDIT_MODE = 1");
    EXPECT_EQ(log.Text(), "1\nx\n");
    EXPECT_EQ(log.Entries().at(0).level, Level::Audit);
    EXPECT_EQ(Audit_Mode, 1);
}

// A few variables have the other sign in the language than in the record: the bits stay as they are.
TEST_F(Rules_Action, Sign_Changing_Variables_Keep_The_Bits_Of_Their_Fields) {
    Audit_Mode = 255;
    ima.g1.study_num = -1;
    ima.g1.acquisition_num = INT32_MIN;
    Do(R"(REPORT AUDIT_MODE " " STUDY_NUM " " ACQUISITION_NUM
          SERIES_NUM = 3000000000
          IMAGE_NUM = STUDY_NUM + 2
          if AUDIT_MODE < 0
              if SERIES_NUM > 2147483647
                  REPORT "seen with their own sign")");
    EXPECT_EQ(log.Text(), "-1 4294967295 2147483648\nseen with their own sign\n");
    EXPECT_EQ(ima.g1.series_num, -1294967296);
    EXPECT_EQ(ima.g1.image_num, 1);

    for (const auto& [number, stored] : {std::pair{"-2", 254}, std::pair{"128", 128}, std::pair{"383", 127}}) {
        Do("AUDIT_MODE = "s + number);
        EXPECT_EQ(Audit_Mode, stored) << number;
    }
}

TEST_F(Rules_Action, Warns_With_Its_Line_And_The_Body_Goes_On) {
    Add(0x00281201, VR::OW, "\1\2");
    const char* const mismatch = "Argument mismatch, line:2";
    const char* const syntax = "Syntax error in rule file, line:2";
    const std::pair<std::string, const char*> cases[] = {
        {"NOTHING = 1", "Unrecognized variable (NOTHING), line:2"},
        {"DELETE NOTHING", "Unable to locate rule variable:NOTHING line:2"},
        {"INT_0 = NOTHING", "Unable to locate rule variable:NOTHING line:2"},
        {"SWAP PATIENT_ID INT_0", mismatch},
        {"SWAP PATIENT_ID NOTHING", mismatch},
        {"SWAP (0008,0070) (0028,1201)", mismatch},
        {"(0028,1201) = \"1\"", mismatch},
        {"FORMAT = \"no such format\"", mismatch},
        {"PATIENT_NAME = 5", mismatch},
        {"STUDY_DATE =", mismatch},
        {"INT_0 = PATIENT_NAME", mismatch},
        {"FLOAT_0 = 1 / 0", syntax},
        {"INT_0 = 1 % 0.5", syntax},
        {"INT_0 = 1 +", syntax},
        {"INT_0 = 3 & 1", syntax},
        {"INT_0 = -", syntax},
    };
    for (const auto& [action, warning] : cases) {
        Do(action + "\nREPORT \"next \" INT_0 \" \" FLOAT_0");
        EXPECT_THAT(log.Text(), testing::EndsWith("WARNING: "s + warning + "\nnext 0 0.0000\n")) << action;
    }
    EXPECT_EQ(ima.format, Format_Code::Analyze_Big);
    EXPECT_EQ(ima.g3.patient_ID + Value_Of(0x00080070) + Value_Of(0x00281201), "0012345ACME\1\2");
}

TEST_F(Rules_Action, Swaps_And_Deletes) {
    Do(R"(SWAP IMAGE_ROWS IMAGE_COLUMN
          SWAP PATIENT_ID USER_0
          SWAP PIXEL_SPACING_H GANTRY_TILT
          SWAP STUDY_DATE IMAGE_DATE
          SWAP STUDY_TIME IMAGE_TIME
          SWAP MODEL MODEL
          REPORT IMAGE_ROWS IMAGE_COLUMN "," USER_0 PATIENT_ID "," GANTRY_TILT "," IMAGE_DATE "," IMAGE_TIME "," MODEL
          DELETE IMAGE_ROWS
          DELETE USER_0
          DELETE GANTRY_TILT
          DELETE IMAGE_DATE
          DELETE PATIENT_NAME
          DELETE (0008,0070)
          REPORT IMAGE_ROWS USER_0 GANTRY_TILT IMAGE_DATE PATIENT_NAME)");
    EXPECT_EQ(log.Text(),
              "256512,0012345(undefined),0.5000,05 Mar 1999,10:20:05,Scan 200\n"
              "0(undefined)0.0000(undefined)\n");
    EXPECT_EQ(Value_Of(0x00080070), "(absent)");
}

// A rules file gives DELETE one operand, but the action takes any number.
TEST_F(Rules_Action, An_Attribute_Named_Twice_Is_Deleted_Once) {
    const Rule_Action action{.kind = Rule_Action_Kind::Delete, .arg = {"(0008,0070)", "(0008,0070)"}};
    EXPECT_EQ(Rules_Action_Exec(Main_Window, action, ima), Action_Result::Done);
    EXPECT_EQ(Value_Of(0x00080070) + Value_Of(0x00180050), "(absent)7.5 ");
}

TEST_F(Rules_Action, A_Tag_With_FFFF_Stands_For_Itself_Alone) {
    Add(0x00090010, VR::LO, "CREATOR");
    Add(0x00100010, VR::PN, "DOE");
    for (const DICOM_Tag tag : {0x0009FFFFU, 0xFFFF0010U, 0xFFF10010U}) {
        Add(tag, VR::LO, "odd");
        const std::string token = String_Format("(%04X,%04X)", tag >> 16, tag & 0xFFFF);
        Do("REPORT " + token + "\nDELETE " + token);
        EXPECT_EQ(log.Text(), "odd\n");
        EXPECT_EQ(Value_Of(tag), "(absent)");
        EXPECT_EQ(Value_Of(0x00090010) + Value_Of(0x00100010), "CREATORDOE") << std::hex << tag;
    }
}

TEST_F(Rules_Action, Changing_A_Part_Of_A_Name_Counts_Its_Parts_Again) {
    Do("OPERATOR_NAME_FAMILY = \"DOE\"\nSWAP PATIENT_NAME_MIDDLE PHYSICIAN_NAME_GIVEN");
    EXPECT_EQ(ima.g3.operator_name.defined, 1);
    EXPECT_EQ(ima.g3.patient_name.defined, 2);
    EXPECT_EQ(ima.g3.physician_name.defined, 1);
    Do("DELETE OPERATOR_NAME_FAMILY");
    EXPECT_EQ(ima.g3.operator_name.defined, 0);
}

TEST_F(Rules_Action, Attributes_Exchange_Their_True_Values) {
    const std::string uid = "1.2.840.10008.5.1.4.1.1.2\0"s, long_text(2000, 'x');
    Add(0x00080016, VR::UI, uid);
    Add(0x00181310, VR::US, "\0\1\x80\0"s).mode = NEMA_Transfer_Mode::Big_Endian;
    DICOM_Attribute& deferred = Add(0x00204000, VR::LT, "");
    deferred.length = 2000;
    deferred.source = std::make_shared<NEMA_Source>(
        NEMA_Source{.memory = Bytes::Borrow({reinterpret_cast<const uint8_t*>(long_text.data()), long_text.size()})});
    const Image_Header sharer = ima;

    Do(R"(SWAP (0008,0016) (0008,0018)
          (0008,1030) = (0008,0018) "+" (0018,1310)
          (0010,4000) = (0020,4000)
          (0018,9087) = "0.1234567891"
          SWAP (0018,9087) (0018,0050)
          (0010,0010) = PATIENT_NAME
          (0010,0030) = PATIENT_DOB)");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(Value_Of(0x00080016), "");
    EXPECT_EQ(Value_Of(0x00080018), uid);
    EXPECT_EQ(Value_Of(0x00081030), "1.2.840.10008.5.1.4.1.1.2+1\\32768 ");
    EXPECT_EQ(Value_Of(0x00104000), long_text);
    EXPECT_EQ(Value_Of(0x00180050), "0.1234567891");
    EXPECT_EQ(Value_Of(0x00100010) + Value_Of(0x00100030), "SMITH^JOHN^A19300607");
    EXPECT_EQ(sharer.DICOM_attributes.list().size(), 5U);
    EXPECT_EQ(DICOM_Attribute_Find(sharer.DICOM_attributes.list(), 0x00080016)->data, uid);

    Do("(0028,0010) = 258");
    EXPECT_EQ(log.Entries().size(), 3U);
    EXPECT_THAT(log.Text(), HasSubstr("You are assigning a value to tag (0028,0010) at line:2"));
    EXPECT_EQ(Value_Of(0x00280010), "\2\1");
}

TEST_F(Rules_Action, A_Text_That_Keeps_Doubling_Is_Cut) {
    std::string actions;
    for (int i = 0; i < 60; ++i) actions += "MODEL = MODEL MODEL\n(0008,0070) = (0008,0070) (0008,0070)\n";
    Do(actions);
    EXPECT_EQ(ima.g4.model.size(), 1023U);
    EXPECT_EQ(Value_Of(0x00080070).size(), 65534U);
}

}  // namespace
}  // namespace pelm::test
