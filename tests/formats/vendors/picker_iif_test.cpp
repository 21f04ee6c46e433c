#include <gmock/gmock.h>

#include "image/reader.h"
#include "support/formats/expect.h"
#include "support/formats/picker_iif_files.h"
#include "support/scoped.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

Loaded Load_IIF(const File_Builder& file, const char* name = "head.iif") { return Load({{{name, file}}}); }

TEST(Picker_IIF, Opens_A_Chain_Of_Images) {
    const File_Builder file = IIF_File({IIF_Full_Image(), IIF_Image(1)});
    const Loaded loaded = Load_IIF(file);
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_EQ(loaded.images[0].g1.position, Vect(1 - 1, -2, 3 + 1.5));

    const Image_Header& image = loaded.images[1];
    EXPECT_THAT(Pixels(image), ElementsAre(5, 6, 7, 8));
    EXPECT_EQ(image.scan_type, Scan_Type::Coronal | Scan_Type::Oblique);
    EXPECT_EQ(image.g1.study_ID, "ABCDEFGH");
    EXPECT_EQ(Pelm_Time_Seconds(image.g1.study_time), 9 * 3600 + 45 * 60);
    EXPECT_EQ(Pelm_Name_To_DICOM(image.g3->patient_name), "Doe-Smith^Jane");
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g3->birth_date, {}), "19601224");
    EXPECT_EQ(image.g3->patient_entry, Patient_Entry::Head_First);

    EXPECT_THAT(First_Pixels(Load_From_Memory({{{"", file}}})), ElementsAre(1, 5));
    EXPECT_THAT(Dump({{{"a", file}}}), AllOf(HasSubstr("125 = 2:05\n"), HasSubstr("Image[1][1]: 00000004 bytes at")));
}

TEST(Picker_IIF, Numbers_Series_And_Images) {
    const File_Builder file =
        IIF_File({IIF_Image(0), IIF_Image(1).number(12363, 1), IIF_Image(2).number(12304, 9), IIF_Image(3)});
    const auto numbers = [&](const char* name) {
        std::vector<int> all;
        for (const auto& image : Load_IIF(file, name).images) {
            all.push_back(image.g1.series_num * 10 + image.g1.image_num);
        }
        return all;
    };
    EXPECT_THAT(numbers("MR50.IIF"), ElementsAre(21, 31, 22, 23));
    EXPECT_THAT(numbers("MR0012b.IIF"), ElementsAre(621, 1121, 622, 623));
}

TEST(Picker_IIF, A_Label_Against_The_Geometry_Turns_Every_Image) {
    const auto second = [](const char* label, int y, int z) {
        return IIF_Image(1).numbers(12299, {0, INT32_MAX, 0, y, 0, 0, z, 0, 0}).text(12314, label);
    };
    const Image_Header feet = Load_IIF(IIF_File({IIF_Full_Image(), second("Left Head", 0, INT32_MAX)})).images.at(0);
    EXPECT_EQ(feet.g3->patient_entry, Patient_Entry::Feet_First);
    EXPECT_EQ(feet.g1.position, Vect(0, -2, -4.5));
    EXPECT_EQ(feet.g1.direction_h, Vect(-1, 0, 0));

    const Image_Header prone = Load_IIF(IIF_File({IIF_Full_Image(), second("Posterior", INT32_MAX, 0)})).images.at(0);
    EXPECT_EQ(prone.g1.position, Vect(0, 2, 4.5));
}

TEST(Picker_IIF, Keeps_What_It_Can_Of_A_Damaged_File) {
    const IIF_Block no_pixels = IIF_Block().number(12544, 2).number(12576, 2);
    const auto around = [](const IIF_Block& block) { return IIF_File({IIF_Image(0), block, IIF_Image(2)}); };
    const File_Builder good = around(IIF_Image(1));
    const IIF_Block large = IIF_Image(0).number(12544, 12).number(12576, 12);
    const std::tuple<File_Builder, std::vector<int>, const char*> cases[] = {
        {around(no_pixels), {1, 9}, ""},
        {around(IIF_Image(1).number(12544, 0)), {1, 9}, ""},
        {around(IIF_Image(1).number(136, 1)), {1, 5, 9}, "Invalid data type (=3) for [0088]!"},
        {around(IIF_Image(1).number(16, 1)), {1}, "Invalid data type (=3) for [0010]!"},
        {around(IIF_Image(1).number(2, 1995)), {1}, "No data defined for [0003]!"},
        {around(IIF_Image(1).numbers(12299, {1, 2, 3})), {1}, "Invalid data size (=12) for [300B]!"},
        {around(IIF_Image(1).numbers(24576, {0})), {1, 9}, "Invalid data index for [6000]!"},
        {around(IIF_Image(1).number(24832, 0)), {1}, "Invalid data code"},
        {around(IIF_Image(1).numbers(12576, {65538})), {}, "Invalid image resolution"},
        {File_Builder(good).resize(good.size() - 9), {1, 5}, "End of file encountered"},
        {File_Builder(good).i32(4, INT32_MAX), {1, 5, 9}, "There is a problem with this file!"},
        {File_Builder(good).resize(90), {}, "Failed to locate IIF tail tables"},
        {IIF_File({no_pixels}), {}, "No image in the IIF tail tables"},
        {IIF_File({large, large, large}), {}, "more images than the file holds"},
        {IIF_File({large}), {}, "would run over the header"},  // the tables follow the pixels
    };
    for (const auto& [file, pixels, message] : cases) {
        const Loaded loaded = Load_IIF(file);
        EXPECT_EQ(First_Pixels(loaded), pixels) << message;
        EXPECT_THAT(loaded.messages, HasSubstr(message));
    }
}

TEST(Picker_IIF, Listing_A_Value_Does_Not_Make_It_Header) {
    // Pixels over a value that no field of the record reads: the listing reads it, and must not change the outcome.
    const File_Builder file =
        IIF_File({IIF_Image(0).text(100, "listed only, never stored").numbers(24576, {88})});  // where the value lies
    const Loaded plain = Load_IIF(file);
    ASSERT_EQ(plain.images.size(), 1U) << plain.messages;
    const Scoped trace(Trace_Level, 3);
    const Scoped dump(Header_Dump_Level, Level::Report);
    const Loaded listed = Load_IIF(file);
    ASSERT_EQ(listed.images.size(), 1U) << listed.messages;
    EXPECT_EQ(Pixels(listed.images[0]), Pixels(plain.images[0]));
}

}  // namespace
}  // namespace pelm::test
