#include "dicom/parse.h"

#include <gmock/gmock.h>

#include "image/image_header.h"
#include "trees.h"

namespace pelm::test {
namespace {

class DicomParse : public testing::Test {
protected:
    DICOM_Parse_Fn Handler(const char* name, bool result = true) {
        return [=, this](Window_Handle, DICOM_Sequence_Cursor&, DICOM_Attribute& attribute, auto&) {
            calls += String_Format("%s:%08X ", name, attribute.tag());
            return result;
        };
    }

    bool Parse(Attribute_List list) {
        const DICOM_Parse_Scope scope;
        DICOM_Sequence_Cursor cursor;
        std::vector<Image_Header> images;
        return DICOM_Attribute_Parse(nullptr, cursor, list, images);
    }

    std::string calls;
};

TEST_F(DicomParse, Private_Elements_Go_To_The_First_Creator_That_Fits) {
    DICOM_Attribute_Parse_Add_Private("SIEMENS MED SMS USG", Handler("long"));
    DICOM_Attribute_Parse_Add_Private("SIEMENS MED", Handler("short"));
    DICOM_Attribute_Parse_Add_Private("SIEMENS MED ECAT", Handler("never"));
    EXPECT_TRUE(Parse({Record(0x00290010, VR::LO, " SIEMENS MED SMS USG "), Record(0x00290011, VR::LO, "siemens med"),
                       Record(0x00290020, VR::LO, "SIEMENS MED ECAT"), Record(0x00290110), Record(0x00291010),
                       Record(0x00291110), Record(0x00292010), Record(0x00293010), Record(0x00311010)}));
    EXPECT_EQ(calls, "long:00291010 short:00292010 ");
}

TEST_F(DicomParse, Vendor_Groups_Take_Only_What_Is_Flagged_Private) {
    DICOM_Attribute_Parse_Add_Group(0x1000, Handler("group"));
    DICOM_Attribute_Parse_Add_SPI(0x1000, Handler("spi"));
    EXPECT_TRUE(Parse({Sequence(0x00081140, {{Record(0x10000001)}}), Record(0x10000010),
                       Record(0x10000012, VR::US, "", Attribute_Flag::Private)}));
    EXPECT_EQ(calls, "group:10000010 spi:10000012 ");
}

TEST_F(DicomParse, A_Failure_Ends_The_Parse_And_No_Handler_Outlives_It) {
    DICOM_Attribute_Parse_Add_Group(0x0010, Handler("fails", false));
    EXPECT_FALSE(Parse({Record(0x00100010), Record(0x00100020)}));
    EXPECT_TRUE(Parse({Record(0x00100010)}));
    EXPECT_EQ(calls, "fails:00100010 ");
}

}  // namespace
}  // namespace pelm::test
