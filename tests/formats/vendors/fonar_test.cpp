#include <gmock/gmock.h>

#include "support/formats/expect.h"
#include "support/formats/fonar_files.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

File_Builder Image(int angle, double z = 0) { return Fonar_Slice("!IMG02", angle, z); }
File_Builder Pilot(int angle, double z = 0) { return Fonar_Slice("!SCT02", angle, z); }

/// For each image its first pixel and its z.
std::vector<std::pair<int, float>> Summary(const Loaded& loaded) {
    std::vector<std::pair<int, float>> summary;
    for (const Image_Header& image : loaded.images) summary.emplace_back(Pixels(image)[0], image.g1.position.z);
    return summary;
}
using Expected = std::vector<std::pair<int, float>>;

TEST(Fonar, Opens_Both_Versions_Of_Its_Records) {
    for (const bool newer : {false, true}) {
        const Loaded loaded = Load(Fonar_Examination(newer));
        EXPECT_EQ(loaded.messages, "");
        ASSERT_EQ(Summary(loaded), (Expected{{1, 5}, {3, 10}, {5, 17}, {7, 30}}));
        EXPECT_EQ(loaded.images[0].scan_type, Scan_Type::Axial | Scan_Type::Scout);

        const Image_Header& image = loaded.images[3];
        EXPECT_EQ(image.scan_type, Scan_Type::Axial);
        EXPECT_EQ(image.g1.position, Vect(1 - 0.5, -2, 30));  // two columns, one row
        EXPECT_EQ(image.g1.study_num, 12345);
        EXPECT_EQ(image.g1.series_num, 207);
        EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g1.series_date, {}), "19950305");
        EXPECT_EQ(image.g3->patient_name.given, "JANE");
        EXPECT_EQ(image.g3->patient_ID, "P42");
        EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g3->birth_date, {}), "19601224");
        EXPECT_EQ(image.g4.software_version, "4.1");
        EXPECT_EQ(image.g4.mr->pulse_seq, "SE");
        EXPECT_EQ(image.g4.mr->repetition_time, 500);
    }
    EXPECT_THAT(Dump(Fonar_Examination(true)), AllOf(HasSubstr(" --> !PAT00:  nb:1 "), HasSubstr("0038 = 500\n")));
}

TEST(Fonar, Finds_The_Pixels_And_Position_Of_Every_Slice) {
    const std::pair<std::vector<File_Builder>, Expected> cases[] = {
        {{Image(0, 1), Image(0, 2), Image(90, 3)}, {{1, 1}, {3, 2}, {5, 3}}},
        {{Image(0, 1), Pilot(90, 2), Image(180, 3), Pilot(270, 4)}, {{5, 1}, {3, 2}, {7, 3}, {1, 4}}},
        {{Pilot(0, 1), Pilot(0, 2), Image(0, 3)}, {{1, 1}, {3, 2}, {5, 3}}},
        {{Image(0, 1), Image(90, 2), Pilot(90, 3), Image(90, 4)}, {{3, 1}, {5, 2}, {1, 3}, {7, 4}}},
        {{Image(0, 1), Image(0, 2).i16(50, 4), Image(90, 3)}, {{1, 1}, {3, 2}, {7, 3}}},
    };
    for (const auto& [records, expected] : cases) EXPECT_EQ(Summary(Load(Fonar_Files(records))), expected);
}

TEST(Fonar, Reads_Labels_Protocols_And_Names) {
    File_Set files = Fonar_Files({Image(95).i16(48, -30).text(76, "SP").text(80, "LX"), Fonar_Record("!XYZ01", 6),
                                  Image(0).text(76, "QQ"), Fonar_Record("!SCN02", 276).text(104, " Head TE=30")});
    files.files[0].name = "54321_00009.SI";
    files.files[1].name = "54321_00009";
    const Loaded loaded = Load(files);
    EXPECT_THAT(loaded.messages, AllOf(HasSubstr("!XYZ01"), HasSubstr("Unrecognized orientation (QQ)")));
    ASSERT_EQ(loaded.images.size(), 2U);

    const Image_Group_Study& g1 = loaded.images[0].g1;
    EXPECT_LT(g1.direction_v.Distance({0, -0.5, -0.866}), 0.001);
    EXPECT_EQ(g1.direction_h, Vect(-1, 0, 0));
    EXPECT_THAT((std::array{g1.study_num, g1.series_num}), ElementsAre(54321, 9));
    EXPECT_EQ(loaded.images[1].g1.direction_v.z, 0);  // not the first series'
    EXPECT_EQ(loaded.images[0].g4.mr->sequence_variant, "");
    EXPECT_EQ(loaded.images[1].g4.mr->sequence_variant, "Head");
}

TEST(Fonar, Converts_The_Twelve_Hour_Clock) {
    const std::pair<const char*, int> cases[] = {{"01:30 PM", 13}, {"12:30 PM", 12}, {"12:30 AM", 0}, {"09:30 AM", 9}};
    for (const auto& [text, hour] : cases) {
        const Loaded loaded = Load(Fonar_Files({Fonar_Record("!SCN02", 276).text(34, text), Image(0)}));
        EXPECT_EQ(Pelm_Time_Seconds(loaded.images.at(0).g1.series_time), hour * 3600 + 1800) << text;
    }
}

TEST(Fonar, Says_Why_It_Refuses) {
    const Named_File header = Fonar_Files({Image(0)}).files[0];
    const auto with_length = [&](int length) {
        File_Set files = Fonar_Files({Image(0)});
        files.files[0].content = File_Builder(Byte_Order::Big).raw(0, header.content).i16(92, length).content();
        return files;
    };
    const std::pair<File_Set, const char*> cases[] = {
        {{{header}}, "missing associated pixel data files"},
        {{{{"renamed", header.content}}}, "missing associated pixel data files"},
        {with_length(0), "Invalid record length"},
        {with_length(-92), "Invalid record length"},
        {with_length(103), "Invalid record length"},
        {Fonar_Files({Image(0).resize(60), Image(0)}), "Invalid record length"},
        {Fonar_Files({Image(0), Image(0).i16(50, -2)}), "Invalid image resolution"},
    };
    for (const auto& [files, reason] : cases) Expect_Refused(Load(files), reason);
}

}  // namespace
}  // namespace pelm::test
