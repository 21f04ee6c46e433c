#include <algorithm>
#include <filesystem>

#include "convert/format_table.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/whole_file.h"
#include "records.h"

namespace pelm::test {
namespace {

bool Read_One_Pixel(Window_Handle, Image_Header& ima) {
    ima.x = ima.y = 1;
    return true;
}

bool Read_Three_Records(Window_Handle context, Header_List& list) {
    return Read_One_Pixel(context, list.front()) && Pelm_Image_Header_Adjust_NbSlices(list, 3);
}

/// A "data set" is one byte: the offset of the next.
bool Read_Linked_Data_Set(Window_Handle context, Header_List& list) {
    list.front().next_data_set = list.front().input_buffer.u8(list.front().data_set_offset);
    return Read_One_Pixel(context, list.front()) && Pelm_Image_Header_Adjust_NbSlices(list, 2);
}

class Header_Read : public testing::Test {
protected:
    template <class Source>
    Header_List Read(const Source& source, Header_Reader reader, Header_Extra extra = Header_Extra::None) {
        return Pelm_Image_Header_Read(Main_Window, Image_Header_For(Main_Window, source).value(),
                                      {.format = Format_Code::Raw, .read_header = reader, .extra = extra});
    }

    Message_Log log_;
    Temp_Dir folder_;
    const Bytes five_{{1, 2, 3, 4, 5}};
};

TEST_F(Header_Read, Describes_The_Input_And_Lists_The_Files_Used) {
    const Scoped list_path(List_File_Path, folder_.Path("list.txt"));
    const std::string path = folder_.Write("scan.hdr", "1234");
    const Header_List list = Read(
        path, +[](Window_Handle context, Image_Header& ima) {
            ima.file_data = ima.path + ima.name + ".img";
            return Read_One_Pixel(context, ima);
        });
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].ext, ".hdr");
    EXPECT_EQ(list[0].file_size, 4);
    EXPECT_EQ(list[0].index_in_file, 0);
    EXPECT_EQ(list[0].list_file, nullptr);
    EXPECT_EQ(Read_Whole_File(List_File_Path), path + '\n' + folder_.Path("scan.img") + '\n');
}

TEST_F(Header_Read, Refuses_Records_Whose_Texts_Would_Take_Gigabytes) {
    const auto read = [](Window_Handle, Header_List& list) {
        list.resize(1000);
        list.back().g1.image_comment.assign(1 << 20, 'x');
        return Pelm_Image_Header_Append_Copy(Main_Window, list, list.size() - 1);
    };
    EXPECT_THAT(Read(five_, +read), IsEmpty());
    EXPECT_EQ(log_.Count("headers are too large"), 1);
}

TEST_F(Header_Read, Post_Processes_Each_Record_Once_And_Numbers_Them) {
    static std::vector<bool> first_was_done;
    first_was_done.clear();
    const Load_Scope load;  // whose flag the read clears when it starts
    Load_Scope::Set_First_Record_Processed(true);
    const Scoped hook(Header_PostProc_Hook, [](Window_Handle, Image_Header&) {
        first_was_done.push_back(Load_Scope::First_Record_Processed());
        return true;
    });
    const Header_List list = Read(five_, Read_Three_Records);
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[2].index_in_file, 3);
    EXPECT_THAT(first_was_done, ElementsAre(false, true, true));

    EXPECT_EQ(Read(five_, Read_Three_Records, Header_Extra::Reader_Post_Processes).size(), 3U);
    EXPECT_EQ(first_was_done.size(), 3U);
}

TEST_F(Header_Read, The_Group_Key_Sums_Up_The_Identity) {
    const Header_List list = Read(
        five_, +[](Window_Handle context, Header_List& records) {
            if (!Read_Three_Records(context, records)) return false;
            Make_Pelm_Name(records[0].g3.patient_name, "AB");
            records[0].g3.patient_ID = " 12 ";
            records[0].g1.series_num = 7;
            records[0].g1.acquisition_num = 2;
            records[0].g1.temporal_position = 3;
            records[0].g1.position = {-1.5, 0.25, 0.5, 0};
            records[1].group_key = 42;
            records[2].g1.image_num = -(4 << 24);
            return true;
        });
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list[0].group_key, (4U << 24) + ('A' << 16) + ('B' << 17) + '1' + ('2' << 1) + 7 + 3 - 150 + 25 + 50);
    EXPECT_EQ(list[1].group_key, 42U);
    EXPECT_EQ(list[2].group_key, 1U);
}

TEST_F(Header_Read, Refuses_With_A_Reason_Whatever_Goes_Wrong_In_A_Reader) {
    const std::pair<Header_List_Reader_Fn, const char*> cases[] = {
        {nullptr, "Unsupported image type ! (format=Raw Image File)"},
        {[](Window_Handle, Header_List& list) { return (list[0].x = 512) > 0; }, "resolution (x:512,y:0,z:1,t:1)"},
        {[](Window_Handle, Header_List& list) { return list[0].input_buffer.u32(2) == 0; }, "header is damaged"},
        {[](Window_Handle, Header_List& list) { return list.clear(), true; }, "holds no image"},
        {[](Window_Handle, Header_List&) -> bool { throw std::bad_alloc(); }, "memory error"},
    };
    for (const auto& [reader, reason] : cases) {
        log_.Clear();
        EXPECT_EQ(Read(five_, reader).size(), 0U) << reason;
        EXPECT_THAT(log_.Text(), HasSubstr(reason));
    }
}

TEST_F(Header_Read, A_Record_Without_Pixels_Is_Not_Checked) {
    const Header_List list = Read(
        five_, +[](Window_Handle, Image_Header& ima) {
            ima.format = Without_Pixels(ima.format);
            return true;
        });
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].group_key, 0U);
}

TEST_F(Header_Read, A_Forced_Format_Skips_Detection_And_A_Huge_File_Is_Refused) {
    const std::string path = folder_.Write("a.png", "\x89PNG....");
    EXPECT_EQ(Pelm_Image_Header_Read(Main_Window, path, Format_Code::ISAC).size(), 0U);
    EXPECT_THAT(log_.Text(), HasSubstr("(format=IS&C)\n    \t\t file: a\n"));

    std::filesystem::resize_file(path, (uint64_t{1} << 32) + 8);
    EXPECT_EQ(Pelm_Image_Header_Read(Main_Window, path).size(), 0U);
    EXPECT_EQ(log_.Count("Unable to open file"), 1);
}

TEST_F(Header_Read, Follows_Further_Data_Sets_But_Never_Backwards) {
    const Header_List list = Read(Bytes({2, 9, 3, 0}), Read_Linked_Data_Set, Header_Extra::Further_Data_Sets);
    ASSERT_EQ(list.size(), 6U);
    EXPECT_FALSE(Has(list[1].image_flags, Image_Flag::Trusted_Pixels));
    const Image_Header& last = list.back();
    EXPECT_EQ(last.data_set_offset, 3);
    EXPECT_TRUE(Has(last.image_flags, Image_Flag::Trusted_Pixels));
    EXPECT_EQ(last.file_data, "from stream");
    EXPECT_FALSE(Is_Set(last.g1.spacing.x));

    EXPECT_EQ(Read(Bytes({1, 2, 1}), Read_Linked_Data_Set, Header_Extra::Further_Data_Sets).size(), 0U);
    EXPECT_THAT(log_.Text(), HasSubstr("Invalid data set offset (1)"));
}

TEST_F(Header_Read, Counts_The_Further_Data_Sets_Beyond_The_Room_And_Makes_No_Records_Of_Them) {
    const Load_Scope room(3);
    const Header_List list = Read(Bytes({2, 9, 3, 0}), Read_Linked_Data_Set, Header_Extra::Further_Data_Sets);
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(list.back().data_set_offset, 2);
    EXPECT_EQ(log_.Count("Too many images (6), there is room for 3"), 1);
    EXPECT_EQ(log_.Count("ERROR"), 0);
}

TEST_F(Header_Read, A_Swapped_Input_Belongs_To_Its_Records) {
    const Header_List list = Read(folder_.Write("swapped", "badce"), Read_Three_Records, Header_Extra::Swap_Input);
    ASSERT_EQ(list.size(), 3U);
    EXPECT_EQ(Image_Open_Data(Main_Window, list[2])->Read_Rest()->chars(), "abcde");
}

TEST(Format_Table, Has_One_Row_For_Every_Named_Code) {
    for (int number = 0; number < 300; ++number) {
        const auto code = static_cast<Format_Code>(number);
        const auto rows = std::ranges::count(Format_Table(), code, &Format_Row::format);
        EXPECT_LE(rows, 1) << number;
        EXPECT_TRUE(rows == 1 || Image_Format_Name(code) == std::string("?")) << number;
    }
}

TEST_F(Header_Read, Whole_Files_Are_Terminated_And_Only_An_Absent_One_Fails_Silently) {
    folder_.Write("archive.pat", "0123456789");
    auto content = Conv_Get_File(Main_Window, folder_.Path("ARCHIVE.PAT"));
    ASSERT_TRUE(content);
    EXPECT_EQ(content->size(), 10);
    EXPECT_STREQ(content->chars().data(), "0123456789");

    EXPECT_FALSE(Conv_Get_File(Main_Window, folder_.Path("absent")));
    EXPECT_EQ(log_.Text(), "");
    EXPECT_FALSE(Conv_Get_File(Main_Window, folder_.Path()));
    EXPECT_THAT(log_.Text(), HasSubstr("WARNING: Unable to open file"));
}

}  // namespace
}  // namespace pelm::test
