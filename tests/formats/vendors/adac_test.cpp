#include <gmock/gmock.h>

#include "convert/file_records.h"
#include "support/formats/adac_files.h"
#include "support/formats/expect.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Loaded Load_File(const File_Builder& file) { return Load({{{"scan.img", file}}}); }

TEST(ADAC, Opens_With_Either_Pixel_Depth) {
    const ADAC_Entries entries = {{83, "1a"}, {36, "SUPINE"}, {110, "H"}, {57, 180}, {58, 360}, {23, "Tc-99m"}};
    for (const int bytes : {1, 2}) {
        const Loaded loaded = Load_File(ADAC_File(entries, {}, 2, bytes));
        ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
        const Image_Header& image = loaded.images[1];
        EXPECT_THAT(Pixels(image), ElementsAre(7, 8, 9, 10, 11, 12));
        EXPECT_EQ(image.modality, Modality::NM);
        EXPECT_EQ(image.g3.patient_name.given, "JANE");
        EXPECT_EQ(image.g1.series_num, 45);
        EXPECT_EQ(image.g1.spacing.x, 6.4F);
        EXPECT_NEAR(image.g1.direction_h.x, -1, 1e-5);
        EXPECT_EQ(image.g1.direction_v.z, 1);
        EXPECT_THAT(image.g4.nm.angular_step, ElementsAre(180));
        EXPECT_THAT(image.g4.nm.energy_window_lower_limit, ElementsAre(126));
    }
    EXPECT_THAT(Dump({{{"scan.img", ADAC_File()}}}), HasSubstr("        x resolution 0027 (short)  = 3\n"));
}

TEST(ADAC, Numbers_The_Frames_Of_Each_Kind_Of_Acquisition) {
    using Numbers = std::vector<uint16_t>;
    const ADAC_Entry gated = {112, 700}, kernel = {70, "Butterworth"}, one_frame = {41, 1};
    const struct {
        ADAC_Entries entries;
        const char* kind;
        int z, t;
        Numbers views, slots, slices;
    } cases[] = {
        {{}, "TOMO", 2, 3, {1, 2, 1, 2, 1, 2}, {}, {}},
        {{kernel}, "RECON TOMO", 2, 3, {}, {}, {1, 2, 3, 4, 5, 6}},
        {{gated, one_frame}, "GATED TOMO", 3, 2, {1, 1, 2, 2, 3, 3}, {1, 2, 1, 2, 1, 2}, {}},
        {{gated, {41, 9}}, "GATED TOMO", 2, 3, {1, 1, 1, 2, 2, 2}, {1, 2, 3, 1, 2, 3}, {}},
        {{gated, kernel, one_frame}, "RECON GATED TOMO", 3, 2, {}, {1, 1, 1, 2, 2, 2}, {1, 2, 3, 1, 2, 3}},
    };
    const Message_Log log;
    for (const auto& wanted : cases) {
        SCOPED_TRACE(wanted.kind);
        const File_Builder file = ADAC_File(wanted.entries, {{{41, 3}, {45, 10.9}}, {{45, 20.9}}}, 6);
        const Image_Header ima = Pelm_Image_Header_Read(nullptr, file.bytes()).at(0);
        const Image_NM_Info& nm = ima.g4.nm;
        EXPECT_EQ(nm.image_type_3, wanted.kind);
        EXPECT_THAT((std::array<int, 4>{ima.z, ima.t, ima.ima_offset, nm.counts_accumulated}),
                    ElementsAre(wanted.z, wanted.t, 1664 + 256, 30));
        EXPECT_THAT((std::array{nm.angular_view_vector, nm.time_slot_vector, nm.slice_vector}),
                    ElementsAre(wanted.views, wanted.slots, wanted.slices));
    }
}

TEST(ADAC, Takes_The_Depth_From_The_Frames_Of_All_Blocks) {
    // Views times time points, and a gated study of one view whose further blocks give its frames.
    const std::pair<ADAC_Entries, std::vector<ADAC_Entries>> kinds[] = {
        {{}, {{{41, 3}}, {}}},
        {{{112, 700}, {41, 1}}, {{{41, 3}}, {}}},
    };
    for (const auto& [entries, further] : kinds) {
        for (const int bytes : {1, 2}) {
            const Loaded loaded = Load_File(ADAC_File(entries, further, 6, bytes));
            ASSERT_EQ(loaded.images.size(), 6U) << bytes << loaded.messages;
            EXPECT_EQ(loaded.images[5].g2.pix_size, 8 * bytes);
            EXPECT_THAT(Pixels(loaded.images[5]), ElementsAre(31, 32, 33, 34, 35, 36));
        }
    }
}

TEST(ADAC, Says_Why_It_Refuses) {
    constexpr size_t Columns_Offset_At = 10 + 3 * 6 + 4, More_Headers_Key_At = 10 + 6 * 6;
    const std::pair<File_Builder, const char*> cases[] = {
        {ADAC_File().i16(6, 11), "Unkown header type (0x0B)"},
        {ADAC_File({{86, 2}}), "Reading header (str="},
        {ADAC_File({{18, "AutoQUANT Result"}}), "Not an image file"},
        {ADAC_File().i16(More_Headers_Key_At, 0), "\"more headers\""},
        {ADAC_File({{39, 65539}}), "Invalid image resolution"},
        {ADAC_File().i16(Columns_Offset_At, 1663), "lies outside its header"},
        {ADAC_File({{41, 65535}}, {{{41, 65535}}, {}}), "End of File"},
    };
    for (const auto& [file, reason] : cases) Expect_Refused(Load_File(file), reason);
}

}  // namespace
}  // namespace pelm::test
