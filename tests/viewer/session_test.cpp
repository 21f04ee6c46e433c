#include "viewer/session.h"

#include "convert/load.h"
#include "image/pixels.h"
#include "images.h"
#include "platform/file_system.h"
#include "support/dicom_builder.h"
#include "support/temp_dir.h"
#include "viewer/bitmap.h"

namespace pelm::test {
namespace {

Image_Header Member(const char* patient, int series, int number, const std::vector<int16_t>& pixels = {0, 1}) {
    Image_Header ima = Row_Image(pixels);
    ima.g3.write().patient_ID = patient;
    ima.g1.series_num = series;
    ima.g1.image_num = number;
    return ima;
}

class Viewer_Session : public testing::Test {
protected:
    /// Each from a file of its own.
    void Load(const Header_List& images) {
        for (const Image_Header& ima : images) session.Add({ima});
        session.Finish_Loading(nullptr);
    }

    int Number() const { return session.Image()->g1.image_num; }

    std::vector<int> Numbers() {
        std::vector<int> numbers;
        for (session.Go_To(0); numbers.size() < session.Count(); session.Step(1)) numbers.push_back(Number());
        return numbers;
    }

    Read_Outcome Open(std::span<const uint8_t> content) {
        const Read_Outcome outcome = session.Image_Read_File(nullptr, folder.Write("file", content));
        session.Finish_Loading(nullptr);
        return outcome;
    }

    static File_Builder Frames(int count) {
        return DICOM_Image(2, 1, count).pixel_words(std::vector(2 * count, 7)).File();
    }

    Message_Log log;
    Temp_Dir folder;
    Session session;
};

TEST_F(Viewer_Session, Sorts_By_Patient_Series_And_Image_And_Shows_The_Last_New_One) {
    Load({Member("B", 1, 1), Member("A", 10, 2), Member("A", 9, 12), Member("A", 9, 3)});
    EXPECT_EQ(Number(), 1);
    Load({Member("A", 9, 5)});
    EXPECT_EQ(Number(), 5);
    EXPECT_THAT(Numbers(), ElementsAre(3, 5, 12, 2, 1));
}

TEST_F(Viewer_Session, Keeps_The_Frames_Of_A_File_Together) {
    session.Add({Member("A", 1, 1), Member("A", 1, 3)});
    session.Add({Member("A", 1, 2), Member("A", 1, 4)});
    session.Finish_Loading(nullptr);
    EXPECT_THAT(Numbers(), ElementsAre(1, 3, 2, 4));
}

TEST_F(Viewer_Session, A_Series_Shares_Its_Range_In_Real_Values_But_Nameless_Files_Share_Nothing) {
    Image_Header scaled = Member("A", 1, 2, {5, 100});
    scaled.g2.slope = 10;
    Load({Member("", 0, 0, {0, 3}), Member("", 0, 0, {0, 9}), Member("A", 1, 1, {-20, 30}), scaled});
    EXPECT_EQ(session.Grey_Window(), (Grey_Range{-20, 1000}));
    EXPECT_EQ(session.Image()->g2.series_min, -2);
    session.Step(-1);
    EXPECT_EQ(session.Image()->g2.series_max, 1000);
    session.Go_To(-5);
    EXPECT_EQ(session.Grey_Window(), (Grey_Range{0, 3}));
}

TEST_F(Viewer_Session, The_Header_Window_Holds_Until_The_User_Chooses_One_For_The_Series) {
    Image_Header windowed = Member("A", 2, 2);
    windowed.g2.window_center = 40;
    windowed.g2.window_width = 400;
    Load({Member("A", 1, 1), Member("A", 2, 1), windowed});
    EXPECT_EQ(session.Grey_Window(), (Grey_Range{-160, 240}));

    session.Nudge_Grey_Window(0.5, 0.25);
    session.Step(-1);
    EXPECT_EQ(session.Grey_Window(), (Grey_Range{40, 240}));
    session.Step(-1);
    EXPECT_EQ(session.Grey_Window(), (Grey_Range{0, 1}));

    session.Go_To(99);
    session.Set_Grey_Window(std::nullopt);
    EXPECT_EQ(session.Grey_Window(), (Grey_Range{-160, 240}));
}

TEST_F(Viewer_Session, A_Series_Of_One_Value_Shows_It_Mid_Grey_In_A_Window_That_Can_Move) {
    for (const int16_t value : {0, -1000, 32767}) {
        SCOPED_TRACE(value);
        Session one;
        one.Add({Member("A", 1, 1, {value, value}), Member("A", 1, 2, {value, value})});
        one.Finish_Loading(nullptr);
        const Grey_Range window = one.Grey_Window();
        EXPECT_EQ(window.Centre(), value);
        EXPECT_GE(window.Width(), 1);
        EXPECT_EQ(one.Grey_Limits(), window);
        EXPECT_EQ(one.Series_Range(), window) << "the full range is the same";
        EXPECT_EQ(one.Image()->g2.series_min, value);
        EXPECT_EQ(one.Image()->g2.series_max, value);

        Bitmap bitmap;
        bitmap.Map(nullptr, *one.Image(), window);
        EXPECT_THAT(bitmap.greys, ElementsAre(128, 128));
        EXPECT_EQ(Grey_Entry(value, window, true), 128);

        one.Nudge_Grey_Window(0.5, 0.1);
        EXPECT_LT(one.Grey_Window().Width(), window.Width());
        EXPECT_GT(one.Grey_Window().Centre(), value);
    }
}

TEST_F(Viewer_Session, The_Window_Of_Unsigned_32_Bit_Pixels_Is_Their_True_Range) {
    for (const auto& [low, high] : {std::pair(1000U, 3000U), std::pair(1001U, 3001U), std::pair(0U, 4294967295U)}) {
        Image_Header ima = Row_Image<uint32_t>({high, low, low + 1}, Pixel_Type::UInt32);
        ima.g2.slope = 2;
        Load({ima});
        EXPECT_EQ(session.Grey_Window(), (Grey_Range{2.0 * low, 2.0 * high})) << low;
        EXPECT_EQ(Image_Grey_Range(ima), (Grey_Range{2.0 * low, 2.0 * high})) << low;
    }
    Image_Header padded = Row_Image<uint32_t>({10, 20, 301}, Pixel_Type::UInt32);
    padded.g2.pix_fill = 150;
    EXPECT_EQ(Image_Grey_Range(padded), (Grey_Range{10, 20}));
}

TEST_F(Viewer_Session, The_Cine_Loops_Over_The_Series_Or_From_A_Lone_Image_Over_All) {
    Load({Member("A", 1, 1), Member("A", 2, 2), Member("A", 2, 3)});
    const auto played_from = [&](int slot) {
        session.Go_To(slot);
        session.Toggle_Cine();
        std::vector<int> numbers;
        for (int step = 0; step < 3; ++step) {
            session.Cine_Step();
            numbers.push_back(Number());
        }
        return numbers;
    };
    EXPECT_THAT(played_from(2), ElementsAre(2, 3, 2));
    EXPECT_THAT(played_from(0), ElementsAre(2, 3, 1));
}

TEST_F(Viewer_Session, The_Cine_Waits_While_A_File_Is_Read) {
    Load({Member("A", 1, 1), Member("A", 2, 2), Member("A", 2, 3)});
    session.Go_To(0);
    session.Toggle_Cine();
    std::vector<int> numbers;
    for (const bool reading : {false, true, true, false}) {
        session.Set_Reading(reading);
        session.Cine_Step();
        numbers.push_back(Number());
    }
    EXPECT_THAT(numbers, ElementsAre(2, 2, 2, 3));
}

TEST_F(Viewer_Session, Opens_No_Further_File_Once_Five_Images_Are_Loaded) {
    EXPECT_EQ(Open(Frames(4).content()), Read_Outcome::Loaded);
    EXPECT_EQ(Open(Frames(6).content()), Read_Outcome::Loaded);
    EXPECT_EQ(Open(Frames(1).content()), Read_Outcome::Limit_Reached);
    EXPECT_EQ(session.Count(), 10);
    EXPECT_THAT(log.Text(), HasSubstr("10 images in memory\n The program will not open more than 5 files at a time !"));
}

TEST_F(Viewer_Session, Holds_At_Most_8000_Images) {
    session.Add(Header_List(Image_Slot_Count + 1, Member("A", 1, 1)));
    session.Finish_Loading(nullptr);
    EXPECT_EQ(session.Count(), Image_Slot_Count);
}

TEST_F(Viewer_Session, A_File_That_Gives_No_Image_Says_Why_And_Changes_Nothing) {
    ASSERT_EQ(Open(Frames(2).content()), Read_Outcome::Loaded);
    session.Go_To(0);
    session.Set_Zoom(2);

    const std::pair<File_Builder, const char*> cases[] = {
        {DICOM_Image(20, 20).pixel_words({1, 2}).File(), "too short"},
        {DICOM_Image(2, 1).File(), "No image loaded"},
        {File_Builder().text(0, "\xEF\xBB\xBF<?xml?><Panorama>").resize(200), "Not an image"},
        {File_Builder(), "The file is empty"},
    };
    for (const auto& [file, reason] : cases) {
        log.Clear();
        EXPECT_EQ(Open(file.content()), Read_Outcome::Refused) << reason;
        EXPECT_THAT(log.Text(), HasSubstr(reason));
    }
    EXPECT_EQ(Open(std::vector<uint8_t>(900, 0x55)), Read_Outcome::Needs_Layout);
    for (const char* name : {"scans", "scans/"}) {
        log.Clear();
        ASSERT_TRUE(Folder_Create(folder.Path("scans")));
        EXPECT_EQ(session.Image_Read_File(nullptr, folder.Path(name)), Read_Outcome::Refused);
        EXPECT_THAT(log.Text(), HasSubstr("scans is a folder: open the files in it")) << name;
        EXPECT_THAT(log.Text(), testing::Not(HasSubstr("Unable to open"))) << name;
    }
    EXPECT_EQ(session.Count(), 2);
    EXPECT_EQ(session.Current(), 0);
    EXPECT_EQ(session.Current_View().zoom, 2);
}

TEST(Grey_Level_Text, Shows_The_Digits_That_The_Width_And_The_Value_Need) {
    const struct {
        Grey_Range limits;
        double level;
        const char* text;
    } cases[] = {
        {{-1000, 3000}, -0.5, "-0.5"},       {{-1000, 3000}, 0.5, "0.5"},
        {{-1000, 3000}, -160, "-160"},       {{-1000, 3000}, 123.456, "123"},
        {{-1000, 3000}, -0.03125, "-0.031"}, {{-1000, 3000}, 7.26, "7.3"},
        {{-1000, 3000}, 1e-9, "0"},          {{-1000, 3000}, -0.0, "0"},
        {{0, 50}, 12.3456, "12.35"},         {{0, 50}, 0.0999, "0.10"},
        {{0, 50}, -0.004, "-0.004"},         {{0, 5}, 1.23456, "1.235"},
        {{0, 5}, -0.0005, "-0.0005"},        {{0, 5}, 0.25, "0.250"},
        {{0, 0.05}, 0.0123, "0.0123"},       {{0, 1e12}, 5e11, "5e+11"},
        {{-1e9, 1e9}, -0.5, "-0.5"},
    };
    for (const auto& [limits, level, text] : cases) {
        EXPECT_EQ(Grey_Level_Text(limits, level), text) << limits.low << ".." << limits.high << ": " << level;
    }
}

TEST(Grey_Level_Text, Shows_Stored_Integers_To_The_Precision_Of_Their_Slope) {
    const struct {
        double slope;
        double intercept;
        Pixel_Type type;
        double level;
        const char* text;
    } cases[] = {
        {1, 0, Pixel_Type::UInt8, 4, "4"},
        {1, 0, Pixel_Type::Int16, -2.03, "-2"},
        {1, -1024, Pixel_Type::Int16, 39.5, "40"},
        {1, 0, Pixel_Type::Int16, -0.4, "0"},
        {1, -0.5, Pixel_Type::Int16, 2.5, "2.5"},
        {0.5, 0, Pixel_Type::UInt16, 1.25, "1.2"},
        {0.001, 0, Pixel_Type::Int16, 0.0123456, "0.012"},
        {3e-5, 0, Pixel_Type::Int32, 0.0123456, "0.01235"},
        {2, 0, Pixel_Type::UInt32, 8589934590, "8589934590"},
        {1, 0, Pixel_Type::Float, 0.25, "0.250"},  // real samples: by the width
    };
    for (const auto& [slope, intercept, type, level, text] : cases) {
        Image_Header ima;
        ima.g2.pix_type = type;
        ima.g2.slope = static_cast<float>(slope);
        ima.g2.intercept = static_cast<float>(intercept);
        EXPECT_EQ(Grey_Level_Text({0, 4}, level, Image_Value_Step(ima)), text) << slope << ", " << level;
    }
}

TEST(Raw_Layout, Reads_A_File_As_It_Is_Described) {
    using enum Raw_Pixel;
    const Message_Log log;
    const Temp_Dir folder;
    const auto big = [] { return File_Builder(Byte_Order::Big); };
    const struct {
        Raw_Layout layout;
        File_Builder file;
        const char* last_image_starts;
    } cases[] = {
        {{1, 2, 2, 1, Grey_8}, big().raw(0, {9, 1, 2, 3, 4}), "3"},
        {{.columns = 1, .rows = 2, .pixel = Grey_8, .bottom_row_first = true}, big().raw(0, {1, 2}), "2"},
        {{2, 1, 1, 0, Grey_16, true, true}, big().words(0, {-300, 5}), "-300"},
        {{2, 1, 1, 0, Grey_16}, big().raw(0, {0xFF, 0xFF, 0, 0}), "65535"},
        {{1, 1, 1, 0, Grey_32, false, true}, big().i32(0, 4000000001), "4000000001"},
        {{2, 1, 1, 0, Float_32, true, true}, big().f32(0, 1.5).f32(4, -3), "1.5"},
        {{2, 1, 1, 0, Float_64, false, true}, big().f64(0, 1.5).f64(8, -3), "1.5"},
        {{2, 1, 1, 0, RGB, true, true}, big().raw(0, {1, 2, 3, 4, 5, 6}), "R 1  G 2  B 3"},
        {{1, 2, 2, 0, RGB, false, false, true}, big().raw(6, {1, 2, 3, 4, 5, 6}), "R 1  G 3  B 5"},
    };
    for (const auto& [layout, file, expected] : cases) {
        const Header_List images = Raw_Layout_Load(nullptr, folder.Write("raw", file.content()), layout, 10);
        ASSERT_EQ(images.size(), layout.images) << expected << log.Text();
        EXPECT_EQ(Pixel_Value_Text(images.back(), {0, 0}), expected);
        EXPECT_EQ(Raw_Layout_Size(layout), file.size());
    }
    EXPECT_THAT(Raw_Layout_Load(nullptr, folder.Path("raw"), {100, 100}, 10), IsEmpty());
    EXPECT_THAT(log.Text(), HasSubstr("End of File"));

    // Of more images than there is room for, the first ones.
    const std::string three = folder.Write("three", File_Builder().raw(0, {7, 8, 9}).content());
    const Header_List first_two = Raw_Layout_Load(nullptr, three, {1, 1, 3, 0, Grey_8}, 2);
    ASSERT_EQ(first_two.size(), 2U);
    EXPECT_EQ(Pixel_Value_Text(first_two.back(), {0, 0}), "8");
    EXPECT_THAT(log.Text(), HasSubstr("WARNING: Too many images (3), there is room for 2"));
    EXPECT_FALSE(Raw_Layout_Size({.columns = 65536}));
}

TEST(Raw_Layout, Proposes_A_Square_At_The_End_Of_The_File) {
    EXPECT_EQ(Raw_Layout_Guess(300 * 300), (Raw_Layout{300, 300, 1, 0, Raw_Pixel::Grey_8}));
    EXPECT_EQ(Raw_Layout_Guess(512 * 512 * 2 + 700), (Raw_Layout{512, 512, 1, 700}));
    EXPECT_EQ(Raw_Layout_Guess(0), (Raw_Layout{1, 1, 1, 0}));
}

}  // namespace
}  // namespace pelm::test
