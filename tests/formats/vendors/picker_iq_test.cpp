#include <gmock/gmock.h>

#include "support/formats/expect.h"
#include "support/formats/picker_iq_files.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Loaded Open(const File_Builder& file) { return Load({{{"image", file}}}); }

/// A 2 x 2 image, with room behind it for pixels of more than 16 bits.
Image_Header Plain(Picker_Keywords keywords) {
    keywords.emplace_back("RCNMTRX", "2");
    return Open(Picker_Header(keywords).words(1024, {1, 2, 3, 400}).resize(1100)).images.at(0);
}

TEST(Picker_IQ, Opens_A_Slice) {
    const Image_Header image = Plain({
        {"MODAL", "CT"},   {"F_CMPRS", "0"},   {"IMTYPE", "SLICE"}, {"POSHF", "HEAD"},    {"POSPRN", "SUPI"},
        {"RCNFSIZ", "8"},  {"PILTFSZ", "100"}, {"RCNCX", "10"},     {"RCNCY", "-20"},     {"COUCH", "1250"},
        {"COUCHHT", "15"}, {"SCNTHKM", "10"},  {"SCNTHKN", "25"},   {"COUCHIX", "50"},    {"SCNMA", "100"},
        {"SCNMAS", "150"}, {"PATID", " 42 "},  {"PATID", "later"},  {"PATNAM", "DOE^JO"},
    });
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 400));
    const Image_Group_Study& g1 = image.g1;
    EXPECT_THAT((std::array{g1.position.x, g1.position.y, g1.position.z}), ElementsAre(-12, 18, -12.5));
    EXPECT_THAT((std::array{g1.spacing.x, g1.spacing.z, g1.voxel_size.z}), ElementsAre(4, 5, 2.5));
    EXPECT_EQ(image.g4.scan_time, 1.5);
    EXPECT_EQ(image.g3->patient_ID, "42");
    EXPECT_EQ(image.g3->patient_name.given, "JO");
}

TEST(Picker_IQ, Keeps_The_Fractions_Of_The_Window) {
    const std::tuple<const char*, const char*, float, float> cases[] = {
        {"40", "400", 40, 400}, {"0.25", "0.5", 0.25F, 0.5F}, {"-1000.5", "2.75", -1000.5F, 2.75F}};
    for (const auto& [level, window, center, width] : cases) {
        const Image_Header image = Plain({{"LEVEL", level}, {"WINDOW", window}});
        EXPECT_EQ(image.g2.window_center, center) << level;
        EXPECT_EQ(image.g2.window_width, width) << window;
    }
}

TEST(Picker_IQ, Places_A_Scout_By_Its_Origin) {
    const Image_Header image = Plain({{"IMTYPE", "PILOT"},
                                      {"PILTFSZ", "100"},
                                      {"RCNFSIZ", "8"},
                                      {"PILTORG", "3"},
                                      {"LABLEFT", "RIGHT"},
                                      {"LABTOP", "HEAD"}});
    EXPECT_EQ(image.g1.spacing.x, 50);
    EXPECT_EQ(image.g1.position.z, -100 + 25);
}

TEST(Picker_IQ, Makes_Nothing_Up_For_What_The_Header_Lacks) {
    const Image_Header image =
        Plain({{"IMTYPE", "PILOT"}, {"COUCHIM", "0"}, {"COUCHIX", "5"}, {"SCNTHKN", "5"}, {"IMFISIZ", "-1"}});
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 400));
    EXPECT_THAT((std::array{image.g1.spacing.x, image.g1.spacing.z, image.g1.voxel_size.z}), testing::Each(Unset));
    EXPECT_FALSE(Is_Set(image.g1.position));
}

TEST(Picker_IQ, Decodes_Every_Kind_Of_Word) {
    const Loaded loaded =
        Open(Picker_Compressed_File({0x8064, 0x3012, 0xC002, 0x1FF8, 0x0007, 0x7000, 0x6FC1, 0x5020, 0xBFFF, 0x2F7F}));
    EXPECT_THAT(Pixels(loaded.images.at(0)),
                ElementsAre(100, 100, 101, 103, -1000, -1000, 95, 94, 95, 63, -1, 6, 5, 0, 0, 0));
    EXPECT_EQ(loaded.messages, "    ERROR: in data stream!\n");
}

TEST(Picker_IQ, Decodes_Words_Without_A_Modality) {
    const auto file = Picker_Header({{"RCNMTRX", "2"}, {"F_CMPRS", "1"}}).i32(1024, 2).words(1028, {0x8400, 0x2012});
    EXPECT_THAT(Pixels(Open(file).images.at(0)), ElementsAre(1024, 1025, 1027, 0));
}

TEST(Picker_IQ, Stops_At_The_End_Of_The_Image_Or_The_File) {
    const std::tuple<File_Builder, int, const char*> cases[] = {
        {Picker_Compressed_File({0xFFFF, 0x8001}), -1000, "in data stream!"},
        {Picker_Compressed_File({0xC00F, 0x3123}), 1, ""},
        {Picker_Compressed_File({0xC00F, 0x8009}, {{"IMFISIZ", "99999"}}).i32(1024, -1), 9, "truncated!"},
    };
    for (const auto& [file, last_pixel, message] : cases) {
        const Loaded loaded = Open(file);
        EXPECT_EQ(Pixels(loaded.images.at(0)).back(), last_pixel);
        EXPECT_THAT(loaded.messages, HasSubstr(message));
    }
}

TEST(Picker_IQ, Says_Why_It_Refuses) {
    const auto good = [] { return Picker_Compressed_File({0xC010}); };
    const std::pair<File_Builder, const char*> cases[] = {
        {good().text(12, "R"), "Unable to match \"recsz:\""},
        {good().text(19, "008"), "Unable to use the size of \"dbrec\""},
        {good().i16(288, 5000), "Unable to find the value of \"IMFIOFS\""},
        {good().text(280 + 4 * 12, "0330"), "Invalid image offset (330)"},
        {good().resize(1027), "Data stream is truncated!"},
        {Picker_Compressed_File({0xC010}, {{"RCNMTRX", "65540"}}), "Invalid image resolution"},
        {Picker_Compressed_File({0xC010}, {{"RCNMTRX", "30000"}}), "Too little data"},
    };
    for (const auto& [file, reason] : cases) Expect_Refused(Open(file), reason);
}

}  // namespace
}  // namespace pelm::test
