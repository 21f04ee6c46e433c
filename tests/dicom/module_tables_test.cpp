#include "dicom/module_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dicom/module_file.h"
#include "foundation/format.h"
#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using namespace std::string_literals;
using ::testing::HasSubstr;

/// The elements of a list: "<", ">" and "|" for item, item end and sequence end, and each item of a tree in brackets.
std::string Outline(const Attribute_List& list) {
    std::string text;
    for (const DICOM_Attribute& record : list) {
        if (!text.empty()) text += ' ';
        switch (record.tag()) {
            case Item_Tag: text += '<'; break;
            case Item_Delimiter_Tag: text += '>'; break;
            case Sequence_Delimiter_Tag: text += '|'; break;
            default: text += String_Format("%x", record.element);
        }
        for (const Attribute_List& item : record.items) text += "[" + Outline(item) + "]";
    }
    return text;
}

class Module_Tables : public ::testing::Test {
protected:
    ~Module_Tables() override {
        DICOM_Module_Cleanup();
        DICOM_Module_Private_Cleanup();
    }

    Attribute_List Parse(std::string_view text) {
        log.Clear();
        Input file(Main_Window, Bytes({text.begin(), text.end()}));
        Attribute_List list;
        DICOM_Module_Read_Attributes(Main_Window, file, "table", list);
        return list;
    }

    Message_Log log;
    Temp_Dir folder;
    Scoped<std::string> module_dir{DICOM_Module_Dir, folder.Path()};
};

TEST_F(Module_Tables, A_Line_Becomes_A_Record) {
    const Attribute_List list = Parse(
        "; heading\r\n"
        "! = (10,10)\ttype=1C VN=1 desc=\"Patient\x92s name\" \"A B\" ; note\r\n"
        "-+(0011,1001) VR=US\\SS type=2 \"1\\2\"\n"
        "(0010,0020)");
    EXPECT_EQ(log.Text(), "");
    ASSERT_EQ(Outline(list), "10 1001 20");

    const DICOM_Attribute& name = list.front();
    EXPECT_EQ(name.flags, Attribute_Flag::From_Module | Attribute_Flag::Forced | Attribute_Flag::Default);
    EXPECT_EQ(name.vr, VR::PN);
    EXPECT_EQ(name.type, Attribute_Type::Type_1C);
    EXPECT_EQ(name.description, "Patient's name");
    EXPECT_EQ(name.data, "A B ");
    EXPECT_EQ(name.line_offset, 11);

    const DICOM_Attribute& numbers = *std::next(list.begin());
    EXPECT_EQ(numbers.flags, Attribute_Flag::From_Module | Attribute_Flag::Delete_Prefix | Attribute_Flag::Append);
    EXPECT_EQ(numbers.type, Attribute_Type::Type_2);
    EXPECT_EQ(numbers.data, "\1\0\2\0"s);
    EXPECT_EQ(list.back().type, Attribute_Type::Type_3);
}

TEST_F(Module_Tables, Nesting_And_Faults_Give_A_Balanced_Flat_List) {
    folder.Write("DICOM_Include_Two_Codes.txt", "(9,a)\n(9,b)\n");
    folder.Write("DICOM_Include_Loop.txt", "(9,c)\ninclude Loop\n(9,d)\n");
    const struct {
        std::string text, outline, message;
    } cases[] = {
        {"(9,1) VR=SQ\n>(9,2)\n>(9,3)\n(9,4)\n", "1 < 2 3 > | 4"},
        {"(9,1) VR=SQ\n>(9,2) VR=SQ\n> >(9,3)\n", "1 < 2 < 3 > | > |"},
        {"(9,1) VR=SQ\n(9,2)\n", "1 | 2"},
        {"(9,1) VR=SQ\n>(FFFE,E000)\n>(9,2)\n>(FFFE,E00D)\n>(FFFE,E000)\n>(9,3)\n", "1 < 2 > < 3 > |"},
        {"(9,1) VR=SQ\n>(9,2) VR=SQ\n>>(9,3)\n(FFFE,E0DD)\n(9,4)\n", "1 < 2 < 3 > | > | 4"},
        {"(9,1) VR=SQ\n>Include \"Two Codes\"\n#nclude Two_Codes\n", "1 < a b > | a b"},
        {"(9,1)\n(9,2)\f\n(9,3)\n", "1"},
        {"(9,1)\n(9,2)", "1 2"},
        {"include Loop\n", "c d", "reading Attribute file:DICOM_Include_Loop.txt line:2"},
        {"include None\n(9,1)\n", "1", "Unable to open included file:\"DICOM_Include_None.txt\""},
        {"=!(9,1)\n(9,2)\n", "2", "instead of \"=!(9,1)\""},
        {"(9,1) type=1CX VR=SQ\n", "1", "Syntax error\"type=xx\" (=type=1CX)"},
        {"(9,1) VR=SQX\n", "1", "Syntax error\"VR=xx\" (=VR=SQX)"},
        {"(9,1) what\n", "1", "Syntax error (=what)"},
        {"(9,1) VR=OB \"1\"\n", "1", "Problem with value (=1)"},
        {"(9,1) ;\xE9\n", "1", "Bad charact. 0xe9 (pos:8)"},
        {"(9,1)\n" + std::string(2048, ' ') + "\n(9,2)\n", "1", "Line too long (>2048)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Outline(Parse(c.text)), c.outline);
        EXPECT_THAT(log.Text(), HasSubstr(c.message));
        EXPECT_EQ(log.Entries().empty(), c.message.empty());
    }
}

TEST_F(Module_Tables, An_IOD_Is_A_Sorted_Tree_Of_Its_Modules_Read_Once) {
    folder.Write("DICOM_Module_CT_Image.txt", "Patient\n\nMissing\nimage ; in another case\n");
    folder.Write("DICOM_Attributes_Patient.txt", "(0010,0020) type=2 \"  id\"\n(0010,0010) type=2\n");
    folder.Write("DICOM_Attributes_Image.txt", "(0008,1140)\n>(0008,1155)\n>(0008,1150)\n(0010,0010) type=1 \"X\"\n");
    const Scoped<std::string> override_path(Module_Override_Path, folder.Write("mine", "!(0010,0010) \"MINE\"\n"));

    const auto tree = Brovanter_Module_Read(Main_Window, "CT_Image");
    ASSERT_TRUE(tree);
    ASSERT_EQ(Outline(*tree), "1140[1150 1155] 10 20");
    EXPECT_EQ(DICOM_Attribute_Find(*tree, 0x00100010)->data, "MINE");
    EXPECT_EQ(tree->back().data, "id");
    EXPECT_EQ(log.Count("reading IOD file:DICOM_Module_CT_Image.txt line:3"), 1);

    EXPECT_EQ(Brovanter_Module_Read(Main_Window, "CT_Image"), tree);
    EXPECT_EQ(log.Entries().size(), 2U);
}

TEST_F(Module_Tables, A_Missing_IOD_Falls_Back_And_A_Failure_Is_Remembered) {
    EXPECT_FALSE(Brovanter_Module_Read(Main_Window, "XA"));
    folder.Write("DICOM_Module_OT_Image.txt", "Patient\n");
    folder.Write("DICOM_Attributes_Patient.txt", "(0010,0010)\n");
    EXPECT_FALSE(Brovanter_Module_Read(Main_Window, "XA"));
    EXPECT_EQ(log.Count("Unable to open module IOD file:DICOM_Module_XA.txt"), 1);

    for (int i = 2; i < 100; ++i) ASSERT_TRUE(Brovanter_Module_Read(Main_Window, std::to_string(i)));
    EXPECT_FALSE(Brovanter_Module_Read(Main_Window, "100"));
    EXPECT_EQ(log.Count("Exceeding 100 modalities!"), 1);
}

TEST_F(Module_Tables, A_Private_Dictionary_Is_Found_By_The_Longest_Start_Of_Its_Creator) {
    folder.Write("DICOM_Private_A.txt", "(0029,0010) VR=LO\n");
    folder.Write("DICOM_Private_ACME_Inc.txt", "-(0029,0010) VR=OB desc=\"Any block\"\n(0029,1110) VR=US\n");
    const auto describe = [](std::string_view creator, uint16_t element) {
        DICOM_Attribute attribute{.group = 0x0029, .element = element};
        if (!DICOM_Module_Read_Private(Main_Window, creator, attribute)) return "none"s;
        return VR_Text(attribute.vr).data() + attribute.description +
               (attribute.has(Attribute_Flag::Deleted) ? "-" : "");
    };
    {
        const Scoped<std::string> no_folder(DICOM_Module_Dir, "");
        EXPECT_EQ(describe("Acme/Inc 2.0", 0x1010), "none");
    }
    EXPECT_EQ(describe("Acme/Inc 2.0", 0x1010), "OBAny block-");
    EXPECT_EQ(describe("Acme/Inc 2.0", 0x1110), "US");
    EXPECT_EQ(describe("Acme/Inc 2.0", 0x1011), "none");
    EXPECT_EQ(describe("Another", 0x1010), "LO");
    EXPECT_EQ(describe("../%s", 0x1010), "none");
    EXPECT_EQ(log.Text(), "");
}

TEST(Set_Value, Encodes_A_Text_By_VR_And_Byte_Order) {
    const struct {
        VR vr;
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        {VR::UI, "1.2", "1.2\0"s},
        {VR::LO, "ABC", "ABC "},
        {VR::SS, "1\\-2", "\0\1\xFF\xFE"s},
        {VR::UL, "4026531841", "\xF0\0\0\1"s},
        {VR::FL, "1", "\x3F\x80\0\0"s},
        {VR::FD, "2", "\x40\0\0\0\0\0\0\0"s},
        {VR::OB, "", ""},
        {VR::OB, "1", std::nullopt},
    };
    for (const auto& c : cases) {
        DICOM_Attribute attribute{.mode = NEMA_Transfer_Mode::Big_Endian, .vr = c.vr, .length = 3, .data = "old"};
        EXPECT_EQ(DICOM_Attribute_Set_Value(attribute, c.text), c.expected.has_value());
        EXPECT_EQ(attribute.data, c.expected.value_or(""));
        EXPECT_EQ(attribute.length, std::ssize(attribute.data));
    }
}

TEST(IOD_Names, Come_From_The_Modality_Or_The_SOP_Class) {
    EXPECT_EQ(DICOM_Module_IOD_From_Modality(Pack_Letters('C', 'T'), 1), "CT_Image");
    EXPECT_EQ(DICOM_Module_IOD_From_Modality(Pack_Letters('C', 'T'), 2), "Enhanced_CT_Image");
    EXPECT_EQ(DICOM_Module_IOD_From_Modality(Pack_Letters('X', 'A'), 1), "XA");
    EXPECT_EQ(DICOM_Module_IOD_From_Modality(Pack_Letters('\0', 'A'), 1), "OT_Image");
    const Scoped<uint16_t> forced(Modality_Override, Pack_Letters('P', 'T'));
    EXPECT_EQ(DICOM_Module_IOD_From_Modality(Pack_Letters('C', 'T'), 1), "PET_Image");

    DICOM_Attribute SOP_class{.group = 0x0008, .element = 0x0016, .vr_read = VR::UI};
    SOP_class.set_value("1.2.840.10008.5.1.4.1.1.4\0"s);
    EXPECT_EQ(DICOM_Module_IOD_From_UID(Main_Window, {SOP_class}), "MR_Image");
    EXPECT_EQ(DICOM_Module_IOD_From_UID(Main_Window, {}), "OT_Image");
}

}  // namespace
}  // namespace pelm::test
