#include "convert/load.h"

#include "convert/library.h"
#include "dicom/attribute_listing.h"
#include "dicom/module_tables.h"
#include "foundation/allocate.h"
#include "foundation/format.h"
#include "image/header_copy.h"
#include "image/pixels.h"
#include "records.h"
#include "support/dicom_builder.h"
#include "support/formats/dicom_files.h"
#include "support/formats/fonar_files.h"
#include "support/formats/ge_files.h"
#include "support/formats/picker_iif_files.h"
#include "support/formats/research_files.h"
#include "support/formats/siemens_files.h"
#include "support/formats/toshiba_files.h"
#include "support/scoped.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

class Loading : public testing::Test {
protected:
    /// A record of `frames` one-pixel images from the word at `first` on.
    static Image_Header Frames(int first, uint16_t frames) {
        Image_Header ima = Plain_Record(File_Builder().words(0, {0, 1, 2, 3, 4, 5}), {1, 1, frames, 1});
        ima.ima_offset = 2 * first;
        return Post_Processed(ima);
    }
    static std::vector<int32_t> Load(Header_List records, int room) {
        std::vector<int32_t> pixels;
        for (const Image_Header& ima : Image_Load_Records(Main_Window, std::move(records), room)) {
            pixels.push_back(Image_Get_Pixel(ima, 0, 0));
        }
        return pixels;
    }

    /// A file of `images` with room for `room` gets one warning that gives its own count where it does not fit, and
    /// no error.
    void Expect_One_Warning_Of_The_Room(int images, int room) const {
        const std::string warning = room == Most_Images ? String_Format("): no more than %d can be shown", room)
                                                        : String_Format("), there is room for %d", room);
        EXPECT_EQ(log_.Count(String_Format("Too many images (%d", images) + warning), images > room ? 1 : 0);
        EXPECT_EQ(log_.Count("Too many images"), images > room ? 1 : 0) << log_.Text().substr(0, 500);
        EXPECT_EQ(log_.Count("ERROR"), 0) << log_.Text().substr(0, 500);
    }

    Message_Log log_;
};

TEST_F(Loading, Keeps_The_Records_That_Can_Be_Read_For_As_Long_As_They_Fit) {
    EXPECT_THAT(Load({Frames(4, 2), Frames(5, 2), Frames(0, 1), Frames(1, 2)}, 5), ElementsAre(4, 5, 0, 1, 2));
    EXPECT_EQ(log_.Count("End of File"), 1);

    // The first images that fit, out of a record too, with the file's count.
    EXPECT_THAT(Load({Frames(0, 2), Frames(2, 3), Frames(5, 1)}, 4), ElementsAre(0, 1, 2, 3));
    EXPECT_EQ(log_.Count("Too many images (6), there is room for 4"), 1);

    // Single images that stay where they are, before and after one that fails and one that is split
    EXPECT_THAT(Load({Frames(2, 1), Frames(6, 1), Frames(4, 1)}, 5), ElementsAre(2, 4));
    EXPECT_THAT(Load({Frames(0, 1), Frames(5, 2), Frames(3, 1), Frames(1, 2), Frames(5, 1)}, 8),
                ElementsAre(0, 3, 1, 2, 5));
    EXPECT_THAT(Load({Frames(1, 1), Frames(2, 1), Frames(3, 1)}, 2), ElementsAre(1, 2));
    EXPECT_EQ(log_.Count("End of File"), 3);
    EXPECT_EQ(log_.Count("there is room for 2"), 1);
}

/// Slices of one value each, the slice's number, up to 999.
File_Builder Numbered_Slices(int slices, int pixels_a_slice) {
    File_Builder pixels;
    for (int slice = 0; slice < slices; ++slice) {
        for (int pixel = 0; pixel < pixels_a_slice; ++pixel) pixels.i16(File_Builder::End, int16_t(slice % 1000));
    }
    return pixels;
}

TEST_F(Loading, A_File_Of_More_Images_Than_There_Is_Room_For_Shows_The_First_Ones) {
    const auto classic = [](int frames) {
        std::vector<int> words;
        for (int frame = 0; frame < frames; ++frame) words.insert(words.end(), 2, frame % 1000);
        return DICOM_Files(DICOM_Image(2, 1, frames).pixel_words(words).File());
    };
    // Each frame differs by its slope, and takes a record of its own.
    const auto enhanced = [](int frames) {
        std::vector<DICOM_Builder> groups;
        std::vector<int> words;
        for (int frame = 0; frame < frames; ++frame) {
            groups.push_back(DICOM_Frame_Groups(frame, 1 + frame % 2));
            words.push_back(frame % 1000);
        }
        DICOM_Builder image = DICOM_Header(1, 1, frames).pixel_words(words);
        image.sequence(0x52009230, groups);
        return DICOM_Files(image.File());
    };
    const auto nrrd = [](int slices, int times) {
        const std::string sizes = times > 1 ? String_Format("dimension: 4\nsizes: 3 2 %d %d\n", slices, times)
                                            : String_Format("sizes: 3 2 %d\n", slices);
        return NRRD_File(sizes, Numbered_Slices(slices * times, 6));
    };
    const auto interfile = [](int images) {
        return Interfile_Files(String_Format("!total number of images := %d\n", images), Numbered_Slices(images, 6));
    };
    const struct {
        const char* name;
        File_Set file;
        int images;  ///< in the file
        int room;
        int shown;  ///< whole time points, where there are several
    } cases[] = {
        {"classic, all fit", classic(8000), 8000, 8000, 8000},
        {"classic, one more", classic(8001), 8001, 8000, 8000},
        {"classic, beside others", classic(8001), 8001, 7996, 7996},
        {"classic, many more", classic(9000), 9000, 8000, 8000},
        {"enhanced", enhanced(8001), 8001, 8000, 8000},
        {"NRRD", nrrd(8001, 1), 8001, 8000, 8000},
        {"NRRD of time points", nrrd(100, 81), 8100, 8000, 8000},
        {"NRRD of time points, beside others", nrrd(100, 81), 8100, 7996, 7900},
        {"NRRD of long time points", nrrd(8001, 2), 16002, 8000, 8000},
        {"Interfile", interfile(8001), 8001, 8000, 8000},
    };
    const Temp_Dir folder;
    for (const auto& [name, file, images, room, shown] : cases) {
        SCOPED_TRACE(name);
        log_.Clear();
        const Load_Result loaded = Image_Load_File(Main_Window, file.Write(folder), {Format_Code::None, room});
        ASSERT_EQ(std::ssize(loaded.images), shown);
        EXPECT_EQ(Image_Get_Pixel(loaded.images.back(), 0, 0), (shown - 1) % 1000) << "the last one shown";
        Expect_One_Warning_Of_The_Room(images, room);
    }
}

TEST_F(Loading, A_Reader_That_Makes_A_Record_For_Each_Image_Stops_At_The_Room) {
    // Matrix n of one plane starts with 1 + 10 n.
    const auto ecat = [](int matrices) { return Siemens_Files(ECAT_File(matrices, 3)); };
    // One frame of slices that start with their number.
    const auto pet = [](int slices) {
        std::string text = GEMS_PET_Start();
        text.replace(text.find("frame|F1|2|90\nframe|F2|1|95\n"), 28, String_Format("frame|F1|%d|90\n", slices));
        for (int slice = 1; slice <= slices; ++slice) text += GEMS_PET_Slice("F1", slice, slice);
        return GE_File(text);
    };
    // Images of 2 x 2 bytes that count from 1.
    const auto iif = [](int images) {
        std::vector<IIF_Block> blocks;
        for (int image = 0; image < images; ++image) blocks.push_back(IIF_Image(image));
        return File_Set{{{"MR0012.IIF", IIF_File(blocks, 4 * images)}}};
    };
    // Images of 2 x 1 words that count from 1, in series of 1000 at one angle each.
    const auto fonar = [](int images) {
        std::vector<File_Builder> records;
        for (int image = 0; image < images; ++image) records.push_back(Fonar_Slice("!IMG02", image / 1000, image));
        return Fonar_Files(records, 2 * images);
    };
    // Blocks of one 2 x 3 image each, all of its number from 1 on, linked from the root in turn, 1000 to a tag: a
    // longer list of links would look like an image block of its own.
    const auto vf = [](int images) {
        VF_Builder builder;
        VF_Builder::Tags root = {builder.Integers(103, {2, 3})};
        std::vector<int64_t> blocks;
        for (int image = 1; image <= images; ++image) {
            blocks.push_back(builder.Block({builder.Image(std::vector<int>(6, image))}));
            if (image % 1000 == 0 || image == images) root.push_back(builder.Links(std::exchange(blocks, {})));
        }
        return File_Set{{{"scan", builder.Root(root)}}};
    };
    // Frame groups of one image each, numbered as the slices.
    const auto groups = [](int count) {
        std::string header = String_Format("!total number of images := 1\nnumber of frame groups := %d\n", count);
        for (int group = 1; group <= count; ++group) {
            header += String_Format("frame group number := %d\nnumber of images this frame group := 1\n", group);
        }
        return Interfile_Files(header, Numbered_Slices(count, 6));
    };
    const struct {
        const char* name;
        File_Set file;
        int images;  ///< in the file
        int room;
        int last_pixel;  ///< of the last image shown
    } cases[] = {
        {"ECAT, all fit", ecat(8000), 8000, 8000, 1 + 10 * 7999},
        {"ECAT, one more", ecat(8001), 8001, 8000, 1 + 10 * 7999},
        {"ECAT, many more", ecat(9000), 9000, 8000, 1 + 10 * 7999},
        {"ECAT, beside others", ecat(8001), 8001, 7996, 1 + 10 * 7995},
        {"GEMS PET, all fit", pet(8000), 8000, 8000, 8000},
        {"GEMS PET, one more", pet(8001), 8001, 8000, 8000},
        {"GEMS PET, many more, beside others", pet(9000), 9000, 7996, 7996},
        {"Fonar, all fit", fonar(8000), 8000, 8000, 2 * 7999 + 1},
        {"Fonar, one more", fonar(8001), 8001, 8000, 2 * 7999 + 1},
        {"Fonar, many more, beside others", fonar(9000), 9000, 7996, 2 * 7995 + 1},
        {"Toshiba VF, all fit", vf(8000), 8000, 8000, 8000},
        {"Toshiba VF, one more", vf(8001), 8001, 8000, 8000},
        {"Toshiba VF, many more, beside others", vf(9000), 9000, 7996, 7996},
        {"Interfile frame groups, all fit", groups(8000), 8000, 8000, 7999 % 1000},
        {"Interfile frame groups, one more", groups(8001), 8001, 8000, 7999 % 1000},
        {"Interfile frame groups, many more, beside others", groups(9000), 9000, 7996, 7995 % 1000},
        {"Picker IIF, all fit", iif(8000), 8000, 8000, (4 * 7999 + 1) % 256},
        {"Picker IIF, one more", iif(8001), 8001, 8000, (4 * 7999 + 1) % 256},
        {"Picker IIF, many more, beside others", iif(9000), 9000, 7996, (4 * 7995 + 1) % 256},
    };
    const Temp_Dir folder;
    for (const auto& [name, file, images, room, last_pixel] : cases) {
        SCOPED_TRACE(name);
        log_.Clear();
        const Load_Result loaded = Image_Load_File(Main_Window, file.Write(folder), {Format_Code::None, room});
        const int shown = std::min(images, room);
        ASSERT_EQ(std::ssize(loaded.images), shown) << log_.Text().substr(0, 500);
        EXPECT_EQ(Image_Get_Pixel(loaded.images.back(), 0, 0), last_pixel);
        Expect_One_Warning_Of_The_Room(images, room);
    }
}

TEST_F(Loading, Stops_When_The_Records_Keep_Reading_The_Same_Bytes) {
    constexpr int Size = 4 << 20;
    Image_Header ima = Post_Processed(Plain_Record(File_Builder().u8(Size - 1, 0), {2048, 2048, 1, 1}, 8));
    ima.image_key = 1;  // spares the sum over all pixels
    const Header_List images = Image_Load_Records(Main_Window, Header_List(100, ima));
    EXPECT_THAT(images.size(), testing::AllOf(testing::Gt(2U), testing::Lt(30U)));
    EXPECT_EQ(log_.Count("The frames overlap"), 1);
}

TEST_F(Loading, Orients_A_Record_Once_And_Before_The_Split) {
    Image_Header volume = Frames(0, 2);
    volume.g1.position = {5, 0, 0};
    volume.image_flags |= Image_Flag::Negate_X;
    EXPECT_EQ(Image_Load_Records(Main_Window, {volume}).at(1).g1.position.x, -5);
}

TEST_F(Loading, Never_Refuses_In_Silence) {
    Image_Header no_pixels = Frames(0, 1);
    no_pixels.format = Without_Pixels(no_pixels.format);
    EXPECT_THAT(Load({no_pixels}, 1), IsEmpty());
    EXPECT_EQ(log_.Count("no pixel data"), 1);

    Load_Result result = Image_Load_Memory(Main_Window, Bytes());
    EXPECT_EQ(result.format, Format_Code::Unknown);
    EXPECT_EQ(log_.Count("format=Unknown Format"), 1);

    result = Image_Load_Memory(Main_Window, Bytes(), {.forced_format = Format_Code::TARGA});
    EXPECT_EQ(result.format, Format_Code::TARGA);
    EXPECT_EQ(log_.Count("format=TARGA"), 1);

    result = Image_Load_File(Main_Window, "absent%s");
    EXPECT_EQ(result.format, Format_Code::None);
    EXPECT_EQ(log_.Count("Unable to open file"), 1);
    EXPECT_EQ(log_.Count("No image loaded (absent%s)"), 1);
}

TEST_F(Loading, A_Small_Input_That_Claims_Huge_Images_Is_Refused_Before_Allocating_For_Them) {
    const Scoped limit(Allocation_Limit, int64_t{1} << 20);
    const std::pair<const char*, const char*> cases[] = {
        {"x:65535 y:65535 z:65535 pixel_size:16", "Too many images (65535)"},
        {"x:65535 y:65535 z:7999 pixel_size:16", "End of File while reading"},
        {"x:65535 y:65535 pixel_size:32", "End of File while reading"},
    };
    for (const auto& [size, reason] : cases) {
        const int before = log_.Count(reason);
        const std::string header = std::string("MAGIC:RAW_DATA\n") + size + "\n";
        const Load_Result result =
            Image_Load_Memory(Main_Window, File_Builder(Byte_Order::Little, 512).text(0, header).bytes());
        EXPECT_THAT(result.images, IsEmpty()) << size;
        EXPECT_EQ(log_.Count(reason), before + 1) << size;
    }
    EXPECT_EQ(log_.Count("memory error"), 0);
}

TEST(Library, Gives_Its_Banner_Unless_Another_Version_Is_Required) {
    EXPECT_EQ(Pelm_Convert_Version(), "Pelmarinth_Convert (Static) 21.7 (rev-b)");
    EXPECT_EQ(Pelm_Convert_Version("21.7"), Pelm_Convert_Version());
    EXPECT_FALSE(Pelm_Convert_Version("21.6"));
}

/// Records that outlive their file point into the dictionary, which the clean-up may free before them.
TEST(Library, Clean_Up_Leaves_Cached_Tables_And_Loaded_Records_Whole) {
    const Temp_Dir tables;
    tables.Write("DICOM_Module_CT_Image.txt", "Patient\n");
    tables.Write("DICOM_Attributes_Patient.txt", "(0010,0020) type=2\n(0010,1010) type=3\n");
    const Scoped folder(DICOM_Module_Dir, tables.Path());
    const auto listing = [](const Attribute_List& list) {
        const Message_Log log;
        DICOM_Sequence_Cursor cursor;
        DICOM_Attribute_Stool(Main_Window, cursor, list, Level::Report);
        return log.Text();
    };

    const Loaded loaded = Load(DICOM_Files(DICOM_Grey().File()));
    ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
    const Image_Header& ima = loaded.images[0];
    ASSERT_TRUE(ima.DICOM_module_tree);
    const std::string table = listing(*Brovanter_Module_Read(Main_Window, "CT_Image"));
    const std::string image = listing(ima.DICOM_attributes.list());
    ASSERT_THAT(table, testing::HasSubstr("Patient's Age"));

    Pelm_Convert_Cleanup();
    EXPECT_EQ(listing(*Brovanter_Module_Read(Main_Window, "CT_Image")), table);
    EXPECT_EQ(listing(*ima.DICOM_module_tree), table);
    EXPECT_EQ(listing(ima.DICOM_attributes.list()), image);
    DICOM_Module_Cleanup();
    EXPECT_EQ(listing(*ima.DICOM_module_tree), table);
}

}  // namespace
}  // namespace pelm::test
