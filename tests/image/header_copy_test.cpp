#include "image/header_copy.h"

#include <gmock/gmock.h>

#include "image/load_scope.h"
#include "image/records.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

void Add_Attribute(Image_Header& ima, uint16_t group, uint16_t element) {
    ima.DICOM_attributes.writable().push_back(
        {.flags = Attribute_Flag::From_Data_Set, .group = group, .element = element});
}

/// Stands for a table too large to copy.
struct Huge_Storage {
    Huge_Storage() = default;
    Huge_Storage(const Huge_Storage&) { throw std::bad_alloc(); }
};

TEST(Header_Copy, Takes_The_Description_But_Not_The_Pixels) {
    Image_Header source = Record_Of<int16_t>(Pixel_Type::Int16, {1, 2, 3});
    source.format = Format_Code::Papyrus_3_0;
    source.data_aux = Buffer(3);
    source.next_data_set = 4000;
    source.memory_size = 6;
    source.g2.storage = std::vector<int>{7, 8};
    source.g4.nm.energy_window_name = {"low", "high"};

    Image_Header copy;
    ASSERT_TRUE(Pelm_Image_Copy_Header({}, copy, source));
    Pelm_Image_Free_Header({}, source);
    EXPECT_TRUE(source.data.empty());

    EXPECT_EQ(copy.x, 3);
    EXPECT_EQ(copy.memory_size, 6);
    EXPECT_THAT(copy.g4.nm.energy_window_name, ElementsAre("low", "high"));
    EXPECT_THAT(*Image_Storage<std::vector<int>>({}, copy), ElementsAre(7, 8));
    EXPECT_TRUE(copy.data.empty());
    EXPECT_TRUE(copy.data_aux.empty());
    EXPECT_EQ(copy.next_data_set, 0);
}

TEST(Header_Copy, Copies_Share_Attributes_And_Palettes_Until_One_Changes) {
    Header_List list(1);
    Add_Attribute(list[0], 0x0010, 0x0020);
    list[0].g2.palette_red = Buffer(2 * 65536);
    ASSERT_TRUE(Pelm_Image_Header_Adjust_NbSlices(list, 3));
    EXPECT_EQ(&list[1].DICOM_attributes.list(), &list[2].DICOM_attributes.list());
    EXPECT_EQ(list[0].g2.palette_red.samples().data(), list[2].g2.palette_red.samples().data());

    Add_Attribute(list[1], 0x0010, 0x0030);
    EXPECT_EQ(list[0].DICOM_attributes.list().size(), 1U);
    EXPECT_EQ(list[2].DICOM_attributes.list().size(), 1U);
}

TEST(Header_Copy, Target_Keeps_What_The_Source_Lacks) {
    Image_Header target;
    target.g1.series_num = 9;
    target.g1.study_ID = "old";
    target.g3.comments[9] = "kept";
    target.g4.nm.radionuclide.original_name = "Tc-99m";
    Make_Pelm_Name(target.g3.patient_name, "OLD", "ANN");
    Add_Attribute(target, 0x0008, 0x0060);

    Image_Header source;
    source.g1.study_ID = "new";
    Make_Pelm_Name(source.g3.patient_name, "NEW");
    Add_Attribute(source, 0x0010, 0x0020);

    ASSERT_TRUE(Pelm_Image_Copy_Header({}, target, source));
    EXPECT_EQ(target.g1.series_num, 0);
    EXPECT_EQ(target.g1.study_ID, "new");
    EXPECT_EQ(target.g3.comments[9], "kept");
    EXPECT_EQ(target.g4.nm.radionuclide.original_name, "Tc-99m");
    EXPECT_EQ(Pelm_Name_To_DICOM(target.g3.patient_name), "NEW^ANN");
    EXPECT_EQ(target.DICOM_attributes.list().size(), 2U);
}

TEST(Header_Copy, A_Storage_That_Cannot_Be_Copied_Fails_The_Copy_And_The_Growth) {
    const Message_Log log;
    Header_List list(1);
    list[0].g2.storage.emplace<Huge_Storage>();
    EXPECT_FALSE(Pelm_Image_Header_Adjust_NbSlices(list, 2));
    EXPECT_EQ(list.size(), 1U);
    EXPECT_THAT(log.Text(), HasSubstr("memory error"));
}

TEST(Header_Copy, The_Hook_Decides_The_Result_And_The_Memory_Size) {
    const Scoped hook(Image_Copy_Hook, [](Window_Handle, Image_Header&, const Image_Header&) { return false; });
    Image_Header source;
    source.memory_size = 100;
    Image_Header copy;
    EXPECT_FALSE(Pelm_Image_Copy_Header({}, copy, source));
    EXPECT_EQ(copy.memory_size, 0);
}

TEST(Header_Copy, Many_Copies_Are_Whole_And_Each_Is_Finished_Once_In_Order) {
    Image_Header source;
    source.g4.manufacturer = "a maker whose name is longer than a short text";
    source.g1.org_vect = {{1, 2, 3}};
    constexpr size_t Count = 1500;  // several large pages of records
    std::vector<size_t> finished;
    const auto copies = Pelm_Image_Header_Copies({}, source, Count, [&](Image_Header& copy, size_t index) {
        finished.push_back(index);
        copy.index_in_file = static_cast<int32_t>(index);
    });
    ASSERT_TRUE(copies.has_value());
    ASSERT_EQ(copies->size(), Count);
    ASSERT_EQ(finished.size(), Count);
    for (size_t index = 0; index < Count; ++index) {
        const Image_Header& copy = (*copies)[index];
        ASSERT_EQ(finished[index], index);
        ASSERT_EQ(copy.index_in_file, static_cast<int32_t>(index));
        ASSERT_EQ(copy.g4.manufacturer, source.g4.manufacturer);
        ASSERT_EQ(copy.g1.org_vect.size(), 1U);
    }
}

TEST(Header_List, Grows_From_The_First_Record_Shrinks_Or_Stays) {
    static int freed;
    freed = 0;
    const Scoped hook(Image_Free_Hook, [](Window_Handle, Image_Header&) { ++freed; });
    Header_List list(2);
    list[0].z = 9;
    ASSERT_TRUE(Pelm_Image_Header_Adjust_NbSlices(list, 10));
    EXPECT_EQ(list.size(), 2U) << "ten images are there already";

    ASSERT_TRUE(Pelm_Image_Header_Adjust_NbSlices(list, 4));
    ASSERT_EQ(list.size(), 4U);
    EXPECT_EQ(list[1].z, 1);
    EXPECT_EQ(list[3].z, 9);

    ASSERT_TRUE(Pelm_Image_Header_Adjust_NbSlices(list, 1));
    EXPECT_EQ(list.size(), 1U);
    Pelm_Image_Header_Free_List({}, list);
    EXPECT_EQ(freed, 4);
}

TEST(Header_List, Refuses_Impossible_Counts_At_Once) {
    const Message_Log log;
    Header_List list(1);
    EXPECT_FALSE(Pelm_Image_Header_Adjust_NbSlices(list, -1));
    EXPECT_EQ(list.size(), 1U);
    ASSERT_TRUE(Pelm_Image_Header_Adjust_NbSlices(list, 0));
    EXPECT_FALSE(Pelm_Image_Header_Adjust_NbSlices(list, 2));
    EXPECT_EQ(log.Entries().size(), 2U);
}

TEST(Header_List, Growth_Stops_At_The_Room_After_One_Warning_With_The_Files_Count) {
    static int copies;
    const Scoped hook(Image_Copy_Hook, [](Window_Handle, Image_Header&, const Image_Header&) { return ++copies > 0; });
    Message_Log log;
    const struct {
        int64_t room, count, made;
        const char* warning;
    } cases[] = {
        {Most_Images, Most_Images, Most_Images, nullptr},
        {Most_Images, Most_Images + 1, Most_Images, "Too many images (8001): no more than 8000 can be shown"},
        {10, INT32_MAX, 10, "Too many images (2147483647), there is room for 10"},
    };
    for (const auto& [room, count, made, warning] : cases) {
        SCOPED_TRACE(count);
        log.Clear();
        copies = 0;
        const Load_Scope scope(room);
        Header_List list(1);
        EXPECT_TRUE(Pelm_Image_Header_Adjust_NbSlices(list, count));
        EXPECT_EQ(std::ssize(list), made);
        EXPECT_EQ(copies, made - 1);
        EXPECT_EQ(log.Count("Too many images"), warning ? 1 : 0);
        if (warning) {
            EXPECT_EQ(log.Count(warning), 1);
        }
        // One warning for each file, however many steps reach the room.
        EXPECT_EQ(Images_That_Fit({}, count), std::min(count, room));
        EXPECT_EQ(log.Count("Too many images"), warning ? 1 : 0);
        EXPECT_EQ(log.Count("ERROR"), 0);
    }

    // A reader that grows past what can be shown is still refused.
    Header_List list(Most_Images);
    EXPECT_FALSE(Pelm_Image_Header_Append_Copy({}, list));
    EXPECT_EQ(list.size(), static_cast<size_t>(Most_Images));
    EXPECT_EQ(log.Count("Too many images (8001)"), 1);
}

}  // namespace
}  // namespace pelm::test
