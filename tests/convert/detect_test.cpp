#include "convert/detect.h"

#include <gmock/gmock.h>

#include "support/dicom_builder.h"
#include "support/file_builder.h"
#include "support/message_log.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

using namespace std::string_view_literals;
using testing::HasSubstr;

/// The number that rules files know a format by, and a file of zeros with a few bytes in it.
struct Case {
    int code;
    size_t size;
    std::vector<std::pair<size_t, std::string_view>> pieces;
    const char* name = nullptr;  ///< a memory input without one
};

class Detection : public testing::Test {
protected:
    int Detect(const Case& c) {
        File_Builder file(Byte_Order::Little, c.size);
        for (const auto& [at, text] : c.pieces) file.text(at, text);
        return To_Number(c.name ? Pelm_Image_Format_Get(Main_Window, folder_.Write(c.name, file.content()))
                                : Pelm_Image_Format_Get(Main_Window, file.bytes()));
    }
    void Expect_All(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(Detect(c), c.code) << "case " << &c - cases.data();
    }

    Scoped<bool> warned_{Development_Warning_Given, false};
    Message_Log log_;
    Temp_Dir folder_;
};

constexpr auto Camtronics = "\0\0\0\0\x01\x30\x91\x94"sv;

TEST_F(Detection, Knows_Each_Signature_In_The_Smallest_Input_That_Can_Have_It) {
    const std::string blanks(300, ' ');
    const std::vector<Case> cases = {
        {4, 80, {{0, "* RAW_DATA"}}},
        {106, 80, {{0, "* MATERIALISE_IMAGE_FILE"}}},
        {137, 80, {{0, "adac01"}}},
        {7, 80, {{0, "ATLI"}}},
        {128, 80, {{0, "\x89PNG"}}},
        {126, 80, {{0, "BM"}}},
        {122, 80, {{0, "GIF87a"}}},
        {84, 80, {{2, "!IND"}}},
        {91, 80, {{0, "!INTERFILE"}}},
        {16, 80, {{0, "9800"}}},
        {71, 80, {{0, "MRH1"}}},
        {72, 80, {{0, "JUSTFF"}}},
        {5, 80, {{0, "type:byte y:2 x:2"}}},
        {9, 80, {{0, "##TITLE="}}},
        {115, 80, {{0, "KRETZFILE 1.0   "}}},
        {32, 80, {{3, "\xEE"}, {4, "lumisys"}}},
        {33, 80, {{3, "clumisys"}}},
        {64, 80, {{0, "ncaarank="}}},
        {81, 80, {{0, "If"}}},
        {83, 80, {{0, "NRRD"}}},
        {118, 80, {{0, Camtronics}}},
        {30, 80, {{0, "TABLE:PATIENT\n"}}},
        {119, 80, {{0, "DIMA\x02"}}},
        {135, 80, {{0, "GEMS PET"}}},
        {133, 80, {{0, "# AVS field file"}}},
        {136, 80, {{0, "MATRIX72v"}}},
        {132, 80, {{0, "3DVolume {"}}},
        {67, 80, {{0, "FV"}}},
        {104, 348, {{2, "\x01\x5C"}, {34, "\x40"}, {38, "r"}}},
        {105, 348, {{0, "\x5C\x01"}, {38, "r"}}},
        {86, 80, {{0, "\x05"}, {4, "\xF9\x05"}}},
        {260, 80, {{0, ">>> Begin of header <<<"}}},
        {79, 80, {{0, "\x11"}, {4, "JmVolumeVersion"}}},
        {2, 80, {{0, "\xEF\xBB\xBF<?xml?><Panorama"}}},
        {78, 80, {{0, "\x1F\x8B\x08"}}, "jaw_vol_0"},
        {78, 80, {{0, "\x1F\x8B\x08"}}},
        {150, 80, {{12, "\xFE"}, {16, "scan_"}}},
        {14, 512, {{0, "!STD"}}},
        {15, 512, {{7, "Sytec SRi"}}},
        {101, 512, {{0, "PAPYRUS"}}},
        {62, 512, {{0, "\xCE\xFA"}}},
        {123, 80, {{0, "\xFF\xD8\xFF"}}},
        {125, 80, {{0, "\xFF\x4F\xFF\x51"}}},
        {124, 80, {{3, "\x0CjP  "}}},
        {12, 512, {{0, "IMGF"}}},
        {45, 512, {{254, "SIENET"}}},
        {46, 512, {{100, "ISNETE"}, {110, "SIENET"}}},
        {65, 512, {{0, "HDL1"}, {112, "R"}}},
        {70, 512, {{0, "HDL1"}}},
        {80, 512, {{0, blanks}, {100, "rdb"}, {200, "dbrec"}}},
        {54, 512, {{96, "SIEMENS"}, {280, "  SOMATOM AR"}}},
        {57, 512, {{96, "SIEMENS"}}},
        {53, 512, {{0, "SIEMENS DATA SET"}}},
        {108, 512, {{0, blanks}, {200, "*storage"}}},
        {77, 512, {{80, "97-01-02 0:00:00"}, {112, "TR="}, {120, "TE="}}},
        {82, 512, {{0, "\x11"}, {4, "\xFF\x01"}, {8, "\x01"}, {18, "\x06"}, {109, "\x0C"}}},
        {6, 512, {{257, "ustar  "}}},
        {75, 514, {{512, "\x80\x80"}}},
        {55, 520, {{512, "SOMATOM"}}},
        {68, 528, {{8, "Pd"}, {516, "-JAN-"}}},
        {85, 560, {{512, "IFHLEN"}}},
        {85, 560, {{512, "A"}, {519, "I"}, {524, "B"}, {531, "B"}, {536, "C"}, {543, "F"}, {548, "Z"}, {555, "I"}}},
        {52, 676, {{664, "SOMATOM PLUS"}}},
        {117, 1044, {{1024, "R\0o\0o\0t"sv}}},
        {112, 1492, {{1490, "ZZ"}}},
        {75, 1538, {{1536, "\x80\x80"}}},
        {56, 2568, {{2560, "SOMATOM"}}},
        {10, 3086, {{3072, "STUDY HEADER"}}},
        {12, 3328, {{3323, "IMGF"}}},
        {116, 18265, {{0, "\x80"}, {18257, "Medison"}}},
    };
    Expect_All(cases);
    for (Case c : cases) {
        c.size -= 1;
        std::erase_if(c.pieces, [&](const auto& piece) { return piece.first + piece.second.size() > c.size; });
        EXPECT_EQ(Detect(c), 1) << "one byte short of " << c.code;
    }
}

TEST_F(Detection, Knows_A_DICOM_File_Smaller_Than_Any_Scanner_Writes) {
    const Bytes file = DICOM_Builder()
                           .photometric("MONOCHROME2")
                           .size(2, 2, 1)
                           .bits(16, 16, true)
                           .pixel_words({1, 2, 3, 4})
                           .File()
                           .bytes();
    ASSERT_LT(file.size(), 512U);
    EXPECT_EQ(Pelm_Image_Format_Get(Main_Window, file), Format_Code::DICOM_File);
}

TEST_F(Detection, The_First_Match_Wins_And_Near_Misses_Are_Unknown) {
    Expect_All({
        {4, 600, {{0, "BM RAW_DATA"}}},
        {1, 600, {{0, "NUCM"}, {512, "SOMATOM"}}},
        {1, 600, {{1, "RAW_DATA"}}},  // behind a zero byte
        {1, 600, {{3, "xlumisys"}}},
        {1, 600, {{101, "SIENET"}}},
        {1, 600, {{12, "\x7F"}, {145, "scan_"}}},
        {1, 600, {{0, "\x1F\x8B\x08"}}, "jaw.gz"},
        {1, 600, {{512, "\x80\x80"}, {71, "\x01"}}},
        {1, 348, {{0, "\x5C\x01"}, {32, "\x01"}, {38, "r"}}},
        {2, 600, {{0, Camtronics}}, "HEADER.img"},
        {2, 1050072, {{0, Camtronics}}},
    });
    EXPECT_EQ(log_.Text(), "");
}

TEST_F(Detection, A_Name_Can_Decide_Ahead_Of_The_Content) {
    folder_.Write("run/archive.pat", "2.0\0"sv);
    Expect_All({
        {123, 10, {{0, "\xFF\xD8\xFF"}}, "a.JPG"},
        {128, 8, {{0, "\x89PNG"}}, "a.png"},
        {128, 80, {{0, "\x89PNG"}}, "misnamed.jpg"},
        {117, 1045, {{0, "BM"}, {1024, "R\0o\0o\0t"sv}}, "a.mvl"},
        {116, 18100, {{0, "BM"}, {4 * 'B' + 17745, "Medison"}}, "b.mvl"},
        {119, 4, {}, "run/XA01"},
        {1, 4, {}, "run/xa02"},
        {1, 4, {}, "XA03"},
    });
}

TEST_F(Detection, An_Archive_Too_Short_To_Tell_Leaves_The_Run_To_Its_Content) {
    // Each length short of the four bytes of a version, and a version that is not one.
    const std::string_view archives[] = {""sv, "2"sv, "2."sv, "2.0"sv, "2.1\0"sv};
    for (size_t index = 0; index < std::size(archives); ++index) {
        const std::string run = "run" + std::to_string(index) + '/';
        folder_.Write(run + "ARCHIVE.PAT", archives[index]);
        EXPECT_EQ(Detect({25, 600, {{128, "DICM"}}, (run + "XA01").c_str()}), 25) << index;
        EXPECT_EQ(Detect({1, 600, {}, (run + "XA02").c_str()}), 1) << index;
    }
    EXPECT_EQ(log_.Text(), "");
    folder_.Write("whole/ARCHIVE.PAT", "1.0\0"sv);
    EXPECT_EQ(Detect({119, 600, {{128, "DICM"}}, "whole/XA01"}), 119) << "a readable archive still decides first";
}

TEST_F(Detection, Says_Why_It_Cannot_Read_An_Input) {
    EXPECT_EQ(Pelm_Image_Format_Get(Main_Window, folder_.Path("absent")), Format_Code::None);
    EXPECT_THAT(log_.Text(), HasSubstr("Unable to open file"));
    EXPECT_EQ(Detect({0, 9, {}, "short.jpg"}), 0);
    EXPECT_THAT(log_.Text(), HasSubstr("End of File while reading: (9 /vs/ 10)"));

    // Nor a raw layout of an empty file, whatever its name; a single byte still may be one.
    log_.Clear();
    for (const char* name : {"empty.img", "empty.jpg", "empty.dcm", "XA01"})
        EXPECT_EQ(Detect({0, 0, {}, name}), 0) << name;
    EXPECT_EQ(log_.Count("The file is empty"), 4);
    EXPECT_EQ(log_.Count("End of File"), 0);
    EXPECT_EQ(Detect({1, 1, {}, "one.img"}), 1);
}

TEST_F(Detection, Warns_Once_In_A_Run_Of_Formats_In_Development) {
    Expect_All({{67, 80, {{0, "VF"}}}, {137, 80, {{0, "adac01"}}}, {1, 512, {{1, "Somatom_SF"}}}});
    EXPECT_EQ(log_.Count("still in development"), 1);
    EXPECT_EQ(log_.Count("WARNING: Thosiba \"VF\" format"), 1);
    EXPECT_EQ(log_.Count("You have a \"Somatom SF\" image"), 1);
}

TEST(Detection_Order, Is_Kept_Because_Some_Signatures_Are_Weak) {
    using enum Format_Code;
    struct Place {
        Head head;
        Format_Code format;
        int64_t at;
        std::string_view text;
    };
    const Place expected[] = {
        {Head::Short, Raw, Anywhere, "RAW_DATA"sv},
        {Head::Short, Materialise, Anywhere, "MATERIALISE_IMAGE_FILE"sv},
        {Head::Short, ADAC, 0, "adac01"sv},
        {Head::Short, ATL, 0, "ATLI"sv},
        {Head::Short, PNG, 0, "\x89PNG"sv},
        {Head::Short, BMP, 0, "BM"sv},
        {Head::Short, GIF, 0, "GIF87a"sv},
        {Head::Short, GIF, 0, "GIF89a"sv},
        {Head::Short, Fonar, 2, "!IND"sv},
        {Head::Short, Interfile_3_3, 0, "INTERFILE"sv},
        {Head::Short, Interfile_3_3, 1, "INTERFILE"sv},
        {Head::Short, GE_CT9800, 0, "9800"sv},
        {Head::Short, Philips_MRH1, 0, "MRH1"sv},
        {Head::Short, Philips_JUSTFF, 0, "JUSTFF"sv},
        {Head::Short, IGB, Anywhere, "x:"sv},
        {Head::Short, Bruker, Anywhere, "##TITLE"sv},
        {Head::Short, Kretz, 0, "KRETZFILE 1.0   "sv},
        {Head::Short, Lumisys, 3, "\xEElumisys"sv},
        {Head::Short, Lumisys_Compressed, 3, "clumisys"sv},
        {Head::Short, Elscint_Esteen, 0, "t11 = "sv},
        {Head::Short, Elscint_Esteen, 0, "ncaara"sv},
        {Head::Short, Elscint_Esteen, 0, "dl1 = "sv},
        {Head::Short, Picker_IIF, 0, "If\0"sv},
        {Head::Short, NRRD, 0, "NRRD"sv},
        {Head::Short, Not_An_Image, 0, "\0\0\0\0\x01\x30\x91\x94\0\0\0\0\0\0\0\0"sv},
        {Head::Short, Camtronics_XA, 0, "\0\0\0\0\x01\x30\x91\x94\0\0\0\0\0\0\0\0"sv},
        {Head::Short, Lead, 0, "TABLE:PATIENT\n"sv},
        {Head::Short, Lead, 0, "TABLE:PATIENT\r\n"sv},
        {Head::Short, Optimed_XA, 0, "DIMA\x02"sv},
        {Head::Short, GE_GEMS_PET, 0, "GEMS PET"sv},
        {Head::Short, Philips_QLAB, 0, "# AVS field fi"sv},
        {Head::Short, Siemens_ECAT, 0, "MATRIX7"sv},
        {Head::Short, Siemens_SPF, 0, "3DVolume {"sv},
        {Head::Short, Unknown, 0, "NUCM"sv},
        {Head::Short, Toshiba_VF, 0, "VF"sv},
        {Head::Short, Toshiba_VF, 0, "FV"sv},
        {Head::Short, Analyze_Big, 0, ""sv},
        {Head::Short, Analyze_Little, 0, ""sv},
        {Head::Short, None, 0, ""sv},
        {Head::Short, Analyze_Big, 38, "r"sv},
        {Head::Short, Analyze_Little, 38, "r"sv},
        {Head::Short, Analyze_Big, 0, ""sv},
        {Head::Short, Analyze_Little, 0, ""sv},
        {Head::Short, PQCT, 0, "\x05\0\0\0\x49\x06\0\0"sv},
        {Head::Short, PQCT, 0, "\x05\0\0\0\xF9\x05\0\0"sv},
        {Head::Short, Siemens_RDA, 0, ">>> "sv},
        {Head::Short, JMorita, 0, "\x11\0\0\0JmVolumeVersion"sv},
        {Head::Short, Not_An_Image, 0, "\xEF\xBB\xBF<?xm"sv},
        {Head::Short, Sirona, 0, "\x1F\x8B\x08"sv},
        {Head::Short, GE_Lunar, 0, ""sv},
        {Head::Short, GE_PACE, 0, "!STD"sv},
        {Head::Short, GE_Sytec, 7, "Sytec"sv},
        {Head::Short, Papyrus_3_0, 0, "PAPYRUS"sv},
        {Head::Short, Elscint, 0, "\xCE\xFA"sv},
        {Head::Short, JPEG, 0, "\xFF\xD8\xFF"sv},
        {Head::Short, JPEG_2000_Stream, 0, "\xFF\x4F\xFF\x51"sv},
        {Head::Short, JPEG_2000_File, 0, "\0\0\0\x0CjP  "sv},
        {Head::Text, GE_Signa_5, 0, "IMGF"sv},
        {Head::Text, SIENET, 0, ""sv},
        {Head::Text, SIENET_Swapped, 0, ""sv},
        {Head::Text, Hitachi_MPR, 0, "HDL1"sv},
        {Head::Text, Philips_HDL1, 0, "HDL1"sv},
        {Head::Text, Picker, Anywhere, "dbrec"sv},
        {Head::Text, Siemens_Somatom_AR, 96, "SIEMENS"sv},
        {Head::Text, Siemens_Vision, 96, "SIEMENS"sv},
        {Head::Text, Siemens_Somatom_Plus_4, 0, "SIEMENS DATA SET"sv},
        {Head::Text, Unknown, 1, "Somatom_SF"sv},
        {Head::Text, Varian, Anywhere, "*storage"sv},
        {Head::Text, Shimadzu_MR, 112, "TR="sv},
        {Head::Text, SMIS, 109, "\x0C"sv},
        {Head::Text, TAR, 257, "ustar  \0"sv},
        {Head::Long, Shimadzu_CT, 512, "\x80\x80"sv},
        {Head::Long, Siemens_Somatom_DR, 512, "SOMATOM"sv},
        {Head::Long, Toshiba_PD, 516, "-"sv},
        {Head::Long, Imatron, 512, "IFHLEN"sv},
        {Head::Long, Imatron, 0, ""sv},
        {Head::Long, Siemens_Somatom_Plus, 664, "SOMATOM PLUS"sv},
        {Head::Long, MVL_Samsung, 1024, "R\0o\0o\0t\0"sv},
        {Head::Long, Medison, 1490, "ZZ"sv},
        {Head::Long, Shimadzu_CT, 1536, "\x80\x80"sv},
        {Head::Long, Siemens_Somatom_DR_Long, 2560, "SOMATOM"sv},
        {Head::Long, GE_Signa_3, 3072, "STUDY HEAD"sv},
        {Head::Long, GE_Signa_5, 0, ""sv},
    };
    const std::vector<Signature> order = Detection_Order();
    ASSERT_EQ(order.size(), std::size(expected));
    for (size_t i = 0; i < order.size(); ++i) {
        const Signature& s = order[i];
        const Place& e = expected[i];
        EXPECT_TRUE(s.head == e.head && s.format == e.format && s.at == e.at && s.text == e.text)
            << "signature " << i << ": " << Image_Format_Name(s.format) << " at " << s.at;
    }
}

}  // namespace
}  // namespace pelm::test
