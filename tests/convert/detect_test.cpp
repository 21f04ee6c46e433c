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

}  // namespace
}  // namespace pelm::test
