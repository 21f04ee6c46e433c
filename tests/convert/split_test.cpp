#include "convert/split.h"

#include <numeric>
#include <string>

#include "convert/image_read.h"
#include "foundation/parallel.h"
#include "records.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

/// One field of every record.
template <class Field>
auto Each_Of(const Header_List& images, Field field) {
    std::vector<decltype(field(images.front()))> values;
    for (const Image_Header& ima : images) values.push_back(field(ima));
    return values;
}
#define EACH(images, member) Each_Of(images, [](const Image_Header& ima) { return ima.member; })

class Splitting : public testing::Test {
protected:
    static Header_List Split(const Image_Header& described) {
        Image_Header source = Post_Processed(described);
        return Pelm_Image_Image_Split(Main_Window, source);
    }

    Message_Log log_;
    const File_Builder words_ = File_Builder().words(0, {1, 2, 3, 4, 5, 6});
    Image_Header volume_ = Plain_Record(words_, {1, 1, 3, 2});
};

TEST_F(Splitting, Numbers_Places_And_Times_Each_Image) {
    volume_.g1.position = {1, 2, 10, 0};
    volume_.g1.spacing = {1, 1, 2.5, 45};
    volume_.g1.image_num = 7;
    Pelm_Time_Set(volume_.g1.series_time, 10, 59, 30);
    Pelm_Date_Set(volume_.g1.image_date, 2001, 2, 3);
    const Header_List images = Split(volume_);
    ASSERT_EQ(images.size(), 6U);
    EXPECT_THAT(EACH(images, slice_num), ElementsAre(1, 2, 3, 1, 2, 3));
    EXPECT_THAT(EACH(images, time_num), ElementsAre(1, 1, 1, 2, 2, 2));
    EXPECT_THAT(EACH(images, g1.position_d), ElementsAre(10, 12.5, 15, 10, 12.5, 15));

    const Image_Header& last = images.back();
    const Image_Group_Study& g1 = last.g1;
    EXPECT_EQ(std::tuple(last.z, last.t, last.index_in_file), std::tuple(1, 1, 5));
    EXPECT_EQ(std::tuple(g1.frame_num, g1.acquisition_num, g1.image_num), std::tuple(6, 7, 6));
    EXPECT_EQ(std::tuple(g1.image_time.hour, g1.image_time.minute, g1.image_time.second), std::tuple(11, 0, 15));
    EXPECT_EQ(g1.acquisition_date.year, 2001);
    EXPECT_EQ(Vect(1, 2, 15).Transform(g1.orient_matrix_inv), Vect());

    volume_.g1.acquisition_num = 4;
    volume_.t = 1;
    EXPECT_THAT(EACH(Split(volume_), g1.image_num), ElementsAre(7, 8, 9));
    EXPECT_THAT(EACH(Split(volume_), time_num), ElementsAre(0, 0, 0));
    volume_.z = 1;
    EXPECT_EQ(Split(volume_).size(), 0U);
}

/// Made side by side, the images are the same, and their progress steps and traces come out in their order.
TEST_F(Splitting, Many_Images_Made_On_Any_Number_Of_Threads_Report_In_Their_Order) {
    static std::vector<std::string>* shown;
    constexpr int Count = 300;
    std::vector<int> values(Count);
    std::iota(values.begin(), values.end(), 1000);
    Image_Header volume = Post_Processed(Plain_Record(File_Builder().words(0, values), {1, 1, Count, 1}));
    volume.g1.position = {0, 0, 5, 0};
    volume.g1.spacing = {1, 1, 2, 0};
    ASSERT_TRUE(Pelm_Image_Get_Image(Main_Window, volume));
    std::vector<std::string> expected;
    for (int index = 0; index < Count; ++index) {
        expected.push_back("step");
        expected.push_back("Split[" + std::to_string(index) + "] 1 x 2");
    }
    for (const size_t threads : {1, 8}) {
        SCOPED_TRACE(threads);
        std::vector<std::string> lines;
        shown = &lines;
        const Scoped trace(Trace_Level, int8_t{1});
        const Scoped progress(Progress_Hook, [](float) { shown->push_back("step"); });
        const Scoped sink(Error_Fct_Hook, [](Window_Handle, Level, const std::string& text) {
            if (text.starts_with("Split[")) shown->push_back(text);
            return 1;
        });
        Set_Pool_Threads(threads);
        Image_Header source = volume;
        const Header_List images = Pelm_Image_Image_Split(Main_Window, source);
        Set_Pool_Threads(0);
        ASSERT_EQ(images.size(), size_t{Count});
        EXPECT_EQ(lines, expected);
        for (int index = 0; index < Count; ++index) {
            const Image_Header& image = images[index];
            ASSERT_EQ(All_Pixels(image), std::vector<int32_t>{values[index]}) << index;
            ASSERT_EQ(image.g1.position.z, 5 + 2 * index) << index;
            ASSERT_EQ(image.g1.frame_num, index + 1) << index;
        }
    }
}

TEST_F(Splitting, A_Volume_Without_A_Position_Gives_Its_Images_None) {
    volume_.g1.spacing = {1, 1, 2.5, 45};
    volume_.g1.direction_h = {1, 0, 0};
    volume_.g1.direction_v = {0, 1, 0};
    volume_.g4.slice_location = 10;
    const Header_List images = Split(volume_);
    ASSERT_EQ(images.size(), 6U);
    for (const Image_Header& ima : images) EXPECT_FALSE(Is_Set(ima.g1.position)) << ima.g1.frame_num;
    EXPECT_THAT(EACH(images, g1.position_d), ElementsAre(10, 12.5, 15, 10, 12.5, 15));  // still sorted in order
    EXPECT_THAT(EACH(images, g1.position.t), ElementsAre(0, 0, 0, 45, 45, 45));
}

TEST_F(Splitting, Hands_Out_Per_Image_Arrays_Unless_They_Are_Too_Short) {
    volume_.t = 1;
    volume_.g1.org_vect = {{0, 0, 5}, {0, 0, 3}, {0, 0, 4}};
    volume_.g4.table_pos_vect = {1, 2};
    volume_.ima_offset_vect = {4, 0, 2};
    const Header_List images = Split(volume_);
    EXPECT_THAT(EACH(images, g1.position.z), ElementsAre(5, 3, 4));
    EXPECT_THAT(EACH(images, g1.org_vect.size()), ElementsAre(0, 0, 0));
    EXPECT_THAT(EACH(images, g4.table_position), ElementsAre(Unset, Unset, Unset));
    EXPECT_THAT(EACH(images, ima_offset), ElementsAre(4, 0, 2));

    volume_.ima_offset_vect.pop_back();
    EXPECT_EQ(Split(volume_).size(), 0U);
    EXPECT_THAT(log_.Text(), HasSubstr("only 2 of 3 frames"));
}

TEST_F(Splitting, Images_Of_An_Unread_Volume_Can_Be_Read_By_Themselves) {
    Image_Header gaps = Plain_Record(words_, {2, 1, 2, 1});
    gaps.frame_gap = 2;
    const File_Builder nibbles = File_Builder().raw(0, {0x12, 0x34, 0x56});
    const std::tuple<Image_Header, bool, std::vector<int32_t>> cases[] = {
        {gaps, false, {5, 6}},
        {Plain_Record(nibbles, {2, 1, 3, 1}, 4), false, {5, 6}},
        {Plain_Record(nibbles, {3, 1, 2, 1}, 4), true, {4, 5, 6}},  // the second frame starts inside a byte
    };
    for (const auto& [volume, read_first, last_pixels] : cases) {
        Header_List images = Split(volume);
        ASSERT_FALSE(images.empty());
        EXPECT_EQ(!images.back().data.empty(), read_first);
        ASSERT_TRUE(Pelm_Image_Get_Image(Main_Window, images.back()));
        EXPECT_EQ(All_Pixels(images.back()), last_pixels);
    }
}

TEST_F(Splitting, A_Source_That_Must_Be_Read_Is_Described_As_It_Is_Afterwards) {
    Image_Header source = Post_Processed(Plain_Record(words_, {3, 1, 2, 1}));
    source.g2.storage_kind = Storage_Kind::Plain_Whole;
    source.g2.storage = std::vector<int>{0, 6};
    source.image_flags |= Image_Flag::Rotate_Clockwise;
    const Header_List images = Pelm_Image_Image_Split(Main_Window, source);
    ASSERT_EQ(images.size(), 2U);
    EXPECT_EQ(std::tuple(images[1].x, images[1].y, images[1].g2.pix_max), std::tuple(1, 3, 6));
    EXPECT_EQ(images[1].data.samples().data(), source.data.samples().data() + 6) << "pixels are shared, not copied";
    EXPECT_FALSE(images[1].g2.storage.has_value()) << "a table of all frames in each would be quadratic";

    source.data = {};
    source.z = 3;
    EXPECT_EQ(Pelm_Image_Image_Split(Main_Window, source).size(), 0U);
    EXPECT_THAT(log_.Text(), HasSubstr("Unable to read image data."));
}

TEST_F(Splitting, Nuclear_Medicine_Images_Are_Numbered_By_Their_Series_Type) {
    volume_.modality = Modality::NM;
    Image_NM_Info& nm = volume_.g4.nm.write();
    nm.energy_window_vector = {11};
    nm.detector_vector = {12};
    nm.phase_vector = {13, 23};
    nm.rotation_vector = {14};
    nm.RR_interval_vector = {15};
    nm.time_slot_vector = {16};
    nm.slice_vector = {17};
    nm.time_slice_vector = {19};
    const std::tuple<const char*, int, int> cases[] = {
        {"STATIC", 11, 12},    {"WHOLE BODY", 11, 12},       {"GATED", 15, 16},   {"TOMO", 0, 1}, {"GATED TOMO", 16, 1},
        {"RECON TOMO", 1, 17}, {"RECON GATED TOMO", 16, 17}, {"DYNAMIC", 13, 19},
    };
    for (const auto& [type, series, image] : cases) {
        nm.image_type_3 = type;
        const Image_Group_Study g1 = Split(volume_).at(0).g1;
        EXPECT_EQ(std::pair(g1.series_num, g1.image_num), std::pair(series, image)) << type;
    }
    EXPECT_THAT(EACH(Split(volume_), g1.series_num), ElementsAre(13, 23, 1, 1, 1, 1));
    volume_.g1.series_num = 5;
    EXPECT_THAT(EACH(Split(volume_), g1.image_num), ElementsAre(1, 2, 3, 4, 5, 6));
}

TEST_F(Splitting, What_Each_Image_Copies_Stays_Small) {
    Image_Header dynamic = Plain_Record(words_, {1, 1, 500, 2});
    dynamic.modality = Modality::NM;
    EXPECT_THAT(Split(dynamic).at(999).g4.nm->nb_frame_in_phases, ElementsAre(2));

    dynamic.g4.nm.write().image_type_3 = "DYNAMIC";
    dynamic.g4.nm.write().phase_vector = {2, 1};
    dynamic.g4.nm.write().frame_duration = {10, 20, 30};
    EXPECT_THAT(Split(dynamic).at(1).g4.nm->frame_duration, ElementsAre(10, 20));

    dynamic.g4.nm.write().energy_window_name = {std::string(1 << 20, 'x')};
    EXPECT_THAT(Split(dynamic), IsEmpty());
    EXPECT_EQ(log_.Count("headers are too large"), 1);
}

TEST_F(Splitting, Images_Lose_Private_Attributes_And_Those_Of_The_Whole_Set) {
    const auto tags = [](const Image_Header& ima) {
        std::vector<DICOM_Tag> found;
        for (const DICOM_Attribute& attribute : ima.DICOM_attributes.list()) found.push_back(attribute.tag());
        return found;
    };
    volume_.DICOM_attributes = Attribute_List{{.group = 0x0009, .element = 0x0010},
                                              {.group = 0x0010, .element = 0x0020},
                                              {.group = 0x0028, .element = 0x0008},
                                              {.group = 0x0054, .element = 0x0010}};
    EXPECT_THAT(tags(Split(volume_).at(5)), ElementsAre(0x00100020, 0x00540010));
    volume_.modality = Modality::NM;
    EXPECT_THAT(tags(Pelm_Image_Image_Split(Main_Window, volume_).at(5)), ElementsAre(0x00100020));
    EXPECT_THAT(tags(volume_), ElementsAre(0x00100020, 0x00280008, 0x00540010));
}

}  // namespace
}  // namespace pelm::test
