#include <gmock/gmock.h>

#include "convert/detect.h"
#include "convert/file_records.h"
#include "formats/siemens_toshiba/toshiba_vf_blocks.h"
#include "image/reader.h"
#include "support/formats/expect.h"
#include "support/formats/toshiba_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr auto Big = Byte_Order::Big;
constexpr size_t End = File_Builder::End;

Loaded Load_As(const char* name, const File_Builder& file) { return Load({{{name, file}}}); }

TEST(Toshiba_VF, Opens_In_Both_Byte_Orders) {
    for (const Byte_Order order : {Big, Byte_Order::Little}) {
        const Loaded loaded = Load_As("R1234.150", Toshiba_VF_Study(order));
        ASSERT_EQ(loaded.images.size(), 3U) << loaded.messages;
        const Image_Header& first = loaded.images[0];
        const Image_Header& second = loaded.images[1];
        const Image_Header& last = loaded.images[2];
        EXPECT_THAT(Pixels(second), ElementsAre(12, 11, 10, 9, 8, 7));  // stored upside down
        EXPECT_THAT(Pixels(last), ElementsAre(-6, -5, -4, -3, -2, -1));
        EXPECT_THAT((std::array{first.g1.series_num, last.g1.series_num}), ElementsAre(251, 351));
        EXPECT_THAT((std::array{first.g1.image_num, second.g1.image_num, last.g1.image_num}), ElementsAre(1, 7, 1));
        EXPECT_THAT(second.g1.voxel_size, Is_At(1, 2, 5));

        EXPECT_EQ(Pelm_Name_To_DICOM(last.g3.patient_name), "DOE^JANE");
        EXPECT_EQ(last.g3.patient_ID, "ID-42");
        EXPECT_TRUE(DICOM_Attribute_Find(last.DICOM_attributes.list(), 0x0020000D));

        // Tags that come after the first image belong to the next one alone.
        EXPECT_THAT((std::array{second.g1.study_comment, last.g1.study_comment}), ElementsAre("", "Second"));
        EXPECT_THAT((std::array{second.g1.image_date.year, last.g1.image_date.year}), ElementsAre(1999, 2000));
        EXPECT_EQ(last.scan_type, Scan_Type::Sagittal | Scan_Type::Derived);
    }
}

// "VF" or "FV" states the byte order, so words of any value keep it, however wide their range.
TEST(Toshiba_VF, Words_Of_Every_Value_Keep_The_Stated_Byte_Order) {
    std::vector<int> pixels(64);
    uint32_t state = 12345;
    for (int& pixel : pixels) {
        state = state * 1103515245 + 12345;
        pixel = static_cast<int>(state >> 16 & 0xFFFF) - 32768;
    }
    pixels[0] = -32768;
    pixels[1] = 32767;
    for (const Byte_Order order : {Big, Byte_Order::Little}) {
        VF_Builder vf(order);
        const int64_t block = vf.Block({vf.Integers(103, {8, 8}), vf.Image(pixels)});
        const Loaded loaded = Load_As("R1234.150", vf.Root({vf.Links({block})}));
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        // Stored upside down and right to left. Only the order is stated: noise as wide as this may be read either
        // sign.
        std::vector<uint16_t> words;
        for (const int32_t value : Pixels(loaded.images[0])) words.push_back(static_cast<uint16_t>(value));
        std::vector<uint16_t> written;
        for (auto pixel = pixels.rbegin(); pixel != pixels.rend(); ++pixel)
            written.push_back(static_cast<uint16_t>(*pixel));
        EXPECT_EQ(words, written);
    }
}

TEST(Toshiba_VF, Places_The_Centre_Of_Each_Image) {
    const Temp_Dir folder;
    const Message_Log log;
    const Header_List records = Pelm_Image_Header_Read(nullptr, folder.Write("scan", Toshiba_VF_Study(Big).content()));
    ASSERT_EQ(records.size(), 3U);
    EXPECT_THAT(records[1].g1.direction_v, Is_At(0, 1, 0));
    EXPECT_THAT(records[1].g1.position, Is_At(-4, -5, 20));
    EXPECT_THAT(records[2].g1.direction_v, Is_At(0, 0, -1));
    EXPECT_THAT(records[2].g1.position, Is_At(-20, -5, 500));

    // Nothing of that file is left for one without directions or a series time.
    const Image_Header bare = Pelm_Image_Header_Read(nullptr, Toshiba_VF_With_Companions().Write(folder)).at(0);
    EXPECT_FALSE(Is_Set(bare.g1.position));
    EXPECT_EQ(bare.g1.direction_n.Length(), 1);
    EXPECT_FALSE(Is_Set(bare.g1.image_date));
}

TEST(Toshiba_VF, Images_Without_A_Size_That_Fits_Are_Left_Out_And_Say_Why) {
    const Loaded loaded = Load_As("scan", Toshiba_VF_Unsized());
    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
    const Image_Header& image = loaded.images[0];
    EXPECT_THAT(Pixels(image), ElementsAre(6, 5, 4, 3, 2, 1));
    EXPECT_THAT(loaded.messages, HasSubstr("has no matrix (0 x 0) and is left out"));
    EXPECT_THAT(loaded.messages, HasSubstr("Invalid image resolution (x:65600,y:2,"));

    // Without a field of view or a thickness, the sizes stay unknown.
    EXPECT_FALSE(Is_Set(image.g1.spacing.x));
    EXPECT_FALSE(Is_Set(image.g1.spacing.y));
    EXPECT_FALSE(Is_Set(image.g1.voxel_size.z));

    VF_Builder vf;
    const int64_t wide = vf.Block({vf.Integers(103, {2, 65600}), vf.Image(std::vector<int>(2 * 64, 9))});
    const Loaded alone = Load_As("scan", vf.Root({vf.Links({wide})}));
    EXPECT_TRUE(alone.images.empty());
    EXPECT_THAT(alone.messages, HasSubstr("Invalid image resolution (x:65600,"));
}

TEST(Toshiba_VF, Finds_Its_Study_In_The_Database) {
    File_Set set = Toshiba_VF_With_Companions();
    const Image_Header image = Load(set).images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(6, 5, 4, 3, 2, 1));
    EXPECT_THAT((std::array{image.g1.study_ID, image.g3.patient_ID, Pelm_Name_To_DICOM(image.g3.patient_name),
                            image.g1.series_comment, image.g1.study_comment}),
                ElementsAre("12345", "ID-12345", "DOE^JOHN", "Knee", "Left"));
    EXPECT_EQ(image.g3.birth_date.month, 3);

    const auto renamed = [&](const std::string& name) {
        set.files[0].name = "scans/" + name;
        set.files[1].name = "scans/" + name + ".7";
        return Load(set);
    };
    EXPECT_EQ(renamed("Sun12399.1").images.at(0).g3.patient_name.given, "RICHARD");  // only a prefix is there
    EXPECT_EQ(renamed("S12345.1").images.at(0).g3.patient_ID, "");
    EXPECT_THAT(renamed("Sun555").messages, HasSubstr("unable to find \"Sun555\" in the database"));
}

TEST(Toshiba_VF, Companion_Holds_The_Pixels_Only_For_Its_Own_Top_Level_Block) {
    VF_Builder vf;
    const int64_t own = vf.Block({vf.Image({7, 8, 9, 10, 11, 12})});
    vf.file.u8(own + 2, 1);
    File_Set set = Toshiba_VF_With_Companions();
    set.files[0].content =
        vf.Root({vf.Integers(103, {2, 3}), vf.Integers(110, {0, 7}), {100, 34, 12, 0xC000}}, {{5, 1}}).content();
    EXPECT_THAT(Pixels(Load(set).images.at(1)), ElementsAre(12, 11, 10, 9, 8, 7));

    set.files.erase(set.files.begin() + 1);
    const Loaded without = Load(set);
    EXPECT_EQ(without.images.size(), 1U);
    EXPECT_THAT(without.messages, HasSubstr("Unable to open: "));
}

/// Unclaimed image blocks: a stack of two slices, one without a clear width, another stack and a single image.
VF_Builder Unclaimed_Blocks() {
    VF_Builder vf;
    vf.file.resize(48);
    vf.Image(Stripes(200, 2 * 202));
    vf.Block({});
    vf.Image(std::vector<int>(20000, 5));  // no width stands out
    vf.Block({});
    vf.Image(Stripes(210, 2 * 200, 1000));
    vf.Block({});
    vf.Image(Stripes(132, 126, 2000));
    vf.file.u8(End, 0);  // the last block ends off the scan's grid
    return vf;
}

TEST(Toshiba_VF, Guesses_The_Size_Of_Unclaimed_Blocks) {
    VF_Builder vf = Unclaimed_Blocks();
    const Loaded loaded = Load_As("scan", vf.Root({}, {{10, 2}}));
    std::vector<std::array<int, 3>> images;
    for (const Image_Header& image : loaded.images) images.push_back({image.x, image.y, Pixels(image).back()});
    using Row = std::array<int, 3>;
    EXPECT_THAT(images, ElementsAre(Row{200, 202, 0}, Row{200, 202, 0}, Row{210, 200, 1000}, Row{210, 200, 1000},
                                    Row{132, 126, 2000}));

    EXPECT_THAT(Load_As("scan", vf.Root({}, {{5, 1}})).messages, HasSubstr("holds no image"));
}

TEST(Toshiba_VF, Follows_A_Very_Long_Chain_Of_Links) {
    VF_Builder vf;
    int64_t block = vf.Block({vf.Image({1, 2, 3, 4, 5, 6})});
    for (int i = 0; i < 30000; ++i) block = vf.Block({vf.Links({block})});
    EXPECT_EQ(Load_As("scan", vf.Root({vf.Integers(103, {2, 3}), vf.Links({block})})).images.size(), 1U);
}

TEST(Toshiba_VF, Scan_Bounds_Allocation_Blocks_And_Link_Chains) {
    File_Builder file(Big, 400);
    file.text(0, "VF").words(8, {32, 32, 0, 32}).i32(32, 0xFFFFF002).i32(44, 99);  // two links, the first one wrong
    const auto allocation = [&](size_t at, int count) {
        file.i32(at + 4, 0x01000719).i32(at + 44, count).i16(at + 50, 3).i32(at + 60, 1).i32(at + 76, count - 4);
    };
    allocation(64, 4);
    file.i16(64 + 82, 3).i32(64 + 84, 300).i32(64 + 92, 8);  // a child that is its own successor
    allocation(160, -2);
    allocation(280, 1000);

    const Message_Log log;
    const VF_Scan_State scan = Toshiba_VF_Tag_Blocks(nullptr, file.bytes());
    Toshiba_VF_Dump_Blocks(nullptr, scan, "", Level::Report);
    EXPECT_THAT(log.Text(), testing::StartsWith("mismatch at offset:0x00000020\n"
                                                "[0000] VF [00000000] size:00000040\n"
                                                "[0001] AA [00000040] size:00000060\n"
                                                "[0002] -- [000000A0] size:000000F0\n"
                                                "[0003] BB [0000012C] size:00000008\n"));
    EXPECT_EQ(scan.blocks.size(), 3U + 4);

    Stool_01000719(nullptr, scan.file, scan.blocks[1], "", Level::Report);
    Stool_Unknown(nullptr, scan.file, {VF_Block::Kind::Child, 0, 3}, "", Level::Report);
    EXPECT_THAT(log.Text(), HasSubstr("[tag:0003] 0000012C  00000008"));
    EXPECT_THAT(log.Text(), HasSubstr(" 0000 56 46 00 --  -- -- -- --   --"));
}

TEST(Toshiba_VF, Says_Why_It_Refuses) {
    const File_Builder study = Toshiba_VF_Study(Big);
    VF_Builder vf;
    const VF_Builder::Tag matrix = vf.Integers(103, {2, 3});
    VF_Builder::Tags repeated(25, vf.Image(Stripes(100, 2)));
    repeated.push_back(matrix);

    const std::pair<Loaded, const char*> cases[] = {
        {Load({{{"R12345.1", study}, {"R12345", study}}}), "be included in file: R12345"},
        {Load_As("R12345.1", study), "pixel file 1 of R12345, which is missing"},
        {Load({{{"scan", File_Builder(study).text(0, "XY")}}, Format_Code::Toshiba_VF}), "first 2 bytes should be"},
        {Load_As("scan", File_Builder(study).i32(60, -1)), "*** Raw Data ***"},
        {Load_As("scan", vf.Root({{22001, 44, 8, 99999}})), "Problems with this file!"},
        {Load_As("scan", vf.Root({matrix, vf.Image({1, 2})})), "4 bytes do not hold an image of 3 x 2"},
        {Load_As("scan", vf.Root({matrix, {100, 34, 12, 99999}})), "12 bytes at 99999 lies outside"},
        {Load_As("scan", vf.Root(repeated)), "over and over"},
    };
    for (const auto& [loaded, reason] : cases) Expect_Refused(loaded, reason);
}

TEST(Toshiba_VF, Dumps_And_Traces_Its_Tags) {
    const Scoped trace(Trace_Level, 2);
    const std::string dump = Dump({{{"scan", Toshiba_VF_Study(Big)}}});
    for (const char* line : {"    Filed Of View:          3.00 4.00\n", " 00000067 00000004 00000008 ",
                             "==> Skipping 1 Blocks", "block already used!"}) {
        EXPECT_THAT(dump, HasSubstr(line));
    }
}

TEST(Toshiba_VF, Lists_What_It_Reads_The_Same_In_Both_Byte_Orders) {
    const std::string big = Dump({{{"scan", Toshiba_VF_Study(Big)}}});
    EXPECT_EQ(Dump({{{"scan", Toshiba_VF_Study(Byte_Order::Little)}}}), big);
    // The values that the study was written with, each image's own after those of the study.
    const char* const lines[] = {"Patient family name:    DOE",
                                 "Patient first name:     JANE",
                                 "Patient ID:              ID-42",
                                 "Study UID:              2.25.77",
                                 "Filed Of View:          3.00 4.00",
                                 "Thickness:              5.00",
                                 "Series date:            05 Mar 1999  12:00:00",
                                 "Slice pos:              4.00 5.00 500.00",
                                 "Image pos \"d\":          10.00",
                                 "Image Number:           7",
                                 "Series date:            01 Jan 2000  12:00:00",
                                 "Series Desc:            AX SAG T2",
                                 "Study Comment:          Second",
                                 "nb ima: 3"};
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = big.find(line, at);
        EXPECT_NE(found, std::string::npos) << line;
        at = found == std::string::npos ? at : found;
    }
    EXPECT_THAT(big, Not(HasSubstr("WARNING")));
    EXPECT_THAT(big, Not(HasSubstr("ERROR")));
}

TEST(Toshiba_VF, Lists_Its_Entry_In_The_Patient_Database) {
    const std::string dump = Dump(Toshiba_VF_With_Companions());
    for (const char* line : {"01 patient ID:    ID-12345", "03 patient name:  JOHN", "04 patient birth: 03/05/1950",
                             "12 comment:     Left"}) {
        EXPECT_THAT(dump, HasSubstr(line));
    }
    EXPECT_THAT(dump, Not(HasSubstr("WARNING")));

    // Without the file that holds the pixels there is nothing to show, and the warning names it.
    File_Set without_companion = Toshiba_VF_With_Companions();
    without_companion.files.erase(without_companion.files.begin() + 1);
    Expect_Refused(Load(without_companion), "Unable to open: ");
    EXPECT_THAT(Load(without_companion).messages, HasSubstr("Sun12345.1.7"));
}

}  // namespace
}  // namespace pelm::test
