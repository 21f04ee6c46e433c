#include "image/names.h"

#include <gmock/gmock.h>

#include <set>

#include "image/image_header.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

TEST(Names, Format_Names) {
    EXPECT_STREQ(Image_Format_Name(Format_Code::Unknown), "Unknown Format");
    EXPECT_STREQ(Image_Format_Name(Format_Code::ADAC), "ADAC");
    for (const auto code : {Format_Code::None, Format_Code::BMP, Without_Pixels(Format_Code::DICOM)}) {
        EXPECT_STREQ(Image_Format_Name(code), "?");
    }
}

TEST(Names, Format_From_Text_Takes_The_First_Key_That_Matches) {
    const std::pair<const char*, int> cases[] = {{" GE SIGNA-3\n", 10},
                                                 {"GE Signa-3", 0},
                                                 {"SIEMENS SOMATOM PLUS 4", 53},
                                                 {"SOMATOM PLUS", 52},
                                                 {"SPIX", 58},
                                                 {"SPI COMPRESS", 60},
                                                 {"DICOM", 23},
                                                 {"DICOM3", 0},
                                                 {"DICOM FILE", 25},
                                                 {"TARGA", 121},
                                                 {"TAR", 6},
                                                 {"JPEG-2000", 125},
                                                 {"JPEG-2000 FILE", 124},
                                                 {"VF", 67},
                                                 {"VFX", 0},
                                                 {"KRETZ", 115},
                                                 {"", 0}};
    for (const auto& [text, code] : cases) EXPECT_EQ(To_Number(Image_Format_From_Text(text)), code) << text;
}

TEST(Names, Scan_Types) {
    EXPECT_EQ(Image_Type_Text(Scan_Type::Sagittal | Scan_Type::Coronal | Scan_Type::Derived),
              "DERIVED CORONAL SAGITTAL");
    EXPECT_EQ(Image_Type_Text(Scan_Type::Sinogram), "?");
    EXPECT_EQ(Image_Type_From_Text("DERIVED AXIAL"), Scan_Type::Derived);
    EXPECT_EQ(Image_Type_From_Text("SAGI"), Scan_Type::Sagittal);
    EXPECT_EQ(Image_Type_From_Text("axial"), Scan_Type::None);
}

TEST(Names, Modalities) {
    const Message_Log log;
    EXPECT_EQ(Image_Modality_From_Text("RTDOSE"), Modality::R2);
    EXPECT_EQ(Image_Modality_From_Text("SC"), Modality::SC);
    for (const char* text : {"OT", "PH", "R2", "CT ", ""})
        EXPECT_EQ(Image_Modality_From_Text(text), Modality::OT) << text;
    EXPECT_EQ(log.Text(), "");

    EXPECT_EQ(Image_Modality_From_Text("DF"), Modality::RF);
    EXPECT_EQ(log.Text(), "    (0008,0060) Modality \"DF\"Retired from DICOM.  Using \"RF\" instead\n");

    EXPECT_STREQ(Image_Modality_Text(Modality::SC), "OT");
    EXPECT_STREQ(Image_Modality_Description(Modality::SC), "Secondary capture");
    EXPECT_STREQ(Image_Modality_Description(Modality::None), "Unknown");
}

TEST(Names, Every_Current_Modality_Term_Reads_Back_As_Itself) {
    constexpr std::string_view Terms[] = {
        "ANN",        "AR",    "ASMT",       "AU",       "BDUS",     "BI",  "BMD", "CFM",        "CR",      "CT",
        "CTPROTOCOL", "DG",    "DMS",        "DOC",      "DX",       "ECG", "EEG", "EMG",        "EOG",     "EPS",
        "ES",         "FID",   "GM",         "HC",       "HD",       "IO",  "IOL", "IVOCT",      "IVUS",    "KER",
        "KO",         "LEN",   "LS",         "M3D",      "MG",       "MR",  "NM",  "OAM",        "OCT",     "OP",
        "OPM",        "OPT",   "OPTBSV",     "OPTENF",   "OPV",      "OSS", "OT",  "PA",         "PLAN",    "POS",
        "PR",         "PT",    "PX",         "REG",      "RESP",     "RF",  "RG",  "RTDOSE",     "RTIMAGE", "RTINTENT",
        "RTPLAN",     "RTRAD", "RTRECORD",   "RTSEGANN", "RTSTRUCT", "RWV", "SEG", "SM",         "SMR",     "SR",
        "SRF",        "STAIN", "TEXTUREMAP", "TG",       "US",       "VA",  "XA",  "XAPROTOCOL", "XC",
    };
    const Message_Log log;
    std::set<Modality> codes;
    for (const std::string_view term : Terms) {
        const Modality modality = Image_Modality_From_Text(term);
        EXPECT_EQ(Image_Modality_Text(modality), term);
        EXPECT_STRNE(Image_Modality_Description(modality), "Unknown") << term;
        if (term != "OT") {
            EXPECT_STRNE(Image_Modality_Description(modality), "Other") << term;
        }
        EXPECT_TRUE(codes.insert(modality).second) << term;
    }
    EXPECT_EQ(log.Text(), "");
}

TEST(Names, Ages_Go_To_The_Field_Of_Their_Unit) {
    const std::pair<const char*, std::array<int, 3>> cases[] = {
        {"045Y", {45, 0, 0}}, {" 6m", {0, 6, 0}}, {"012D", {0, 0, 12}}, {"003W", {0, 0, 21}},
        {"67", {67, 0, 0}},   {"5X", {5, 0, 0}},  {"", {0, 0, 0}}};
    for (const auto& [text, expected] : cases) {
        Image_Header ima;
        Image_Header_Set_Age(ima, text);
        EXPECT_EQ((std::array<int, 3>{ima.g3->age_years, ima.g3->age_months, ima.g3->age_days}), expected) << text;
    }
}

}  // namespace
}  // namespace pelm::test
