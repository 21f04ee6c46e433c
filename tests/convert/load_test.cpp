#include "convert/load.h"

#include <filesystem>

#include "convert/detect.h"
#include "convert/file_records.h"
#include "convert/library.h"
#include "dicom/attribute_listing.h"
#include "dicom/module_tables.h"
#include "foundation/allocate.h"
#include "foundation/format.h"
#include "foundation/open_files.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/pixels.h"
#include "records.h"
#include "support/dicom_builder.h"
#include "support/formats/bruker_varian_files.h"
#include "support/formats/camtronics_files.h"
#include "support/formats/dicom_files.h"
#include "support/formats/elscint_files.h"
#include "support/formats/expect.h"
#include "support/formats/fonar_files.h"
#include "support/formats/ge_files.h"
#include "support/formats/philips_files.h"
#include "support/formats/picker_iif_files.h"
#include "support/formats/picker_iq_files.h"
#include "support/formats/picture_files.h"
#include "support/formats/research_files.h"
#include "support/formats/scanner_files.h"
#include "support/formats/siemens_files.h"
#include "support/formats/toshiba_files.h"
#include "support/formats/ultrasound_files.h"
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

    struct Room_Case {
        const char* name;  ///< the reader, then a comma and what the case shows
        File_Set file;
        int images;  ///< in the file
        int room;
        int last_pixel;  ///< of the last image shown
    };

    /// Each file shows its first images that fit, with one warning, and the same as a file that holds only those: the
    /// first case of each reader with room for all. With `count_records`, the reader makes no more records than fit.
    void Expect_The_First_Ones_Shown(std::span<const Room_Case> cases, bool count_records) {
        const Temp_Dir folder;
        std::map<std::string, std::vector<int32_t>, std::less<>> all_fit;  // each image's first pixel, by reader
        for (const auto& [name, file, images, room, last_pixel] : cases) {
            SCOPED_TRACE(name);
            const std::string path = file.Write(folder);
            if (count_records) {
                const Load_Scope scope(room);
                const Format_Code format = Pelm_Image_Format_Get(Main_Window, path);
                EXPECT_LE(std::ssize(Pelm_Image_Header_Read(Main_Window, path, format)), std::min(images, room));
            }
            log_.Clear();
            const Load_Result loaded = Image_Load_File(Main_Window, path, {Format_Code::None, room});
            const int shown = std::min(images, room);
            ASSERT_EQ(std::ssize(loaded.images), shown) << log_.Text().substr(0, 500);
            EXPECT_EQ(Image_Get_Pixel(loaded.images.back(), 0, 0), last_pixel);
            Expect_One_Warning_Of_The_Room(images, room);

            std::vector<int32_t> firsts;
            for (const Image_Header& ima : loaded.images) firsts.push_back(Image_Get_Pixel(ima, 0, 0));
            const std::string_view reader = std::string_view(name).substr(0, std::string_view(name).find(','));
            if (images <= room) all_fit.try_emplace(std::string(reader), firsts);
            const auto whole = all_fit.find(reader);
            ASSERT_NE(whole, all_fit.end()) << "a case with room for all comes first";
            const size_t common = std::min(firsts.size(), whole->second.size());
            EXPECT_TRUE(std::equal(firsts.begin(), firsts.begin() + common, whole->second.begin()));
        }
    }

    Message_Log log_;
};

TEST_F(Loading, Gives_No_Image_Once_The_Program_Asks_It_To_Stop) {
    Header_List records;
    for (int first = 0; first < 3; ++first) records.push_back(Frames(first, 2));
    Load_Stop_Requested = true;
    const auto pixels = Load(std::move(records), 100);
    Load_Stop_Requested = false;
    EXPECT_THAT(pixels, testing::IsEmpty());
}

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
        int shown;  ///< as many as the warning says, also where the last time point is cut
    } cases[] = {
        {"classic, all fit", classic(8000), 8000, 8000, 8000},
        {"classic, one more", classic(8001), 8001, 8000, 8000},
        {"classic, beside others", classic(8001), 8001, 7996, 7996},
        {"classic, many more", classic(9000), 9000, 8000, 8000},
        {"enhanced", enhanced(101), 101, 100, 100},
        {"NRRD", nrrd(8001, 1), 8001, 8000, 8000},
        {"NRRD of time points", nrrd(100, 81), 8100, 8000, 8000},
        {"NRRD of time points, beside others", nrrd(100, 81), 8100, 7996, 7996},
        {"NRRD of short time points", nrrd(3, 2700), 8100, 8000, 8000},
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
    // Images of 2 x 1 words that count from 1, in series of 40 at one angle each.
    const auto fonar = [](int images) {
        std::vector<File_Builder> records;
        for (int image = 0; image < images; ++image) records.push_back(Fonar_Slice("!IMG02", image / 40, image));
        return Fonar_Files(records, 2 * images);
    };
    // Blocks of one 2 x 3 image each, all of its number from 1 on, linked from the root in turn, 40 to a tag: a
    // much longer list of links would look like an image block of its own.
    const auto vf = [](int images) {
        VF_Builder builder;
        VF_Builder::Tags root = {builder.Integers(103, {2, 3})};
        std::vector<int64_t> blocks;
        for (int image = 1; image <= images; ++image) {
            blocks.push_back(builder.Block({builder.Image(std::vector<int>(6, image))}));
            if (image % 40 == 0 || image == images) root.push_back(builder.Links(std::exchange(blocks, {})));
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
    // The limit itself once, and rooms that take the same steps more cheaply.
    const Room_Case cases[] = {
        {"ECAT, all fit", ecat(100), 100, 100, 1 + 10 * 99},
        {"ECAT, one more", ecat(101), 101, 100, 1 + 10 * 99},
        {"ECAT, many more", ecat(300), 300, 100, 1 + 10 * 99},
        {"ECAT, beside others", ecat(101), 101, 96, 1 + 10 * 95},
        {"GEMS PET, all fit", pet(100), 100, 100, 100},
        {"GEMS PET, one more", pet(101), 101, 100, 100},
        {"GEMS PET, many more, beside others", pet(300), 300, 96, 96},
        {"Fonar, all fit", fonar(100), 100, 100, 2 * 99 + 1},
        {"Fonar, one more than the limit", fonar(8001), 8001, 8000, 2 * 7999 + 1},
        {"Fonar, many more, beside others", fonar(300), 300, 96, 2 * 95 + 1},
        {"Toshiba VF, all fit", vf(100), 100, 100, 100},
        {"Toshiba VF, one more", vf(101), 101, 100, 100},
        {"Toshiba VF, many more, beside others", vf(300), 300, 96, 96},
        {"Interfile frame groups, all fit", groups(100), 100, 100, 99},
        {"Interfile frame groups, one more", groups(101), 101, 100, 99},
        {"Interfile frame groups, many more, beside others", groups(300), 300, 96, 95},
        {"Picker IIF, all fit", iif(100), 100, 100, (4 * 99 + 1) % 256},
        {"Picker IIF, one more", iif(101), 101, 100, (4 * 99 + 1) % 256},
        {"Picker IIF, many more, beside others", iif(300), 300, 96, (4 * 95 + 1) % 256},
    };
    Expect_The_First_Ones_Shown(cases, false);
}

TEST_F(Loading, A_Reader_That_Grows_Its_List_Stops_At_The_Room) {
    // Runs of 4 x 2 frames, all of their number from 0 on, in an archive that gives the run's count.
    const auto optimed = [](int frames, int stated) {
        File_Builder run;
        for (int frame = 0; frame < frames; ++frame) {
            run.raw(File_Builder::End, std::vector<uint8_t>(8, static_cast<uint8_t>(frame % 256)));
        }
        return Optimed_Files(run, Optimed_Archive().i16(284, stated));
    };
    // Images of 2 x 2 words that count from 1, in the pixel file's order; the rows come bottom up. Volumes of three.
    const auto bruker = [](int images, int slices) {
        const std::string reco = slices > 1 ? "##$RECO_size=( 3 )\n2 2 " + std::to_string(slices) + "\n" : "";
        const int records = (images + slices - 1) / slices;
        return Bruker_Scan{.reco = reco,
                           .d3proc = String_Format("##$IM_SIZ=%d\n", records * slices),
                           .stored_images = records * slices}
            .Files();
    };
    // The same without the reconstruction's parameters: a record's share of the pixel file gives its depth.
    const auto bruker_no_depth = [](int images) {
        File_Set scan = Bruker_Scan{.d3proc = String_Format(
                                        "##$IM_SIX=2\n##$IM_SIY=2\n##$IM_SIZ=%d\n##$RECO_byte_order=x\n", images),
                                    .stored_images = images}
                            .Files();
        scan.files[1].content.clear();
        return scan;
    };
    // Cine volumes of one slice of 3 x 2 voxels, which count up from the volume's number.
    const auto mvl = [](int volumes) {
        MVL_Streams streams = {MVL_Integer("nVolumeWidth", 3), MVL_Integer("nVolumeHeight", 2),
                               MVL_Integer("nVolumeDepth", 1)};
        for (int volume = 0; volume < volumes; ++volume) {
            streams.push_back(MVL_Voxels(String_Format("VolumeCine%04d", volume % 10000), volume % 200));
        }
        return File_Set{{{"a.mvl", MVL_Samsung_File(streams)}}};
    };
    // Raw frames of 3 x 2 bytes, all of their number from 0 on.
    const auto camtronics = [](int frames) {
        std::vector<Camtronics_Payload> payloads;
        for (int frame = 0; frame < frames; ++frame) payloads.emplace_back(6, static_cast<uint8_t>(frame % 256));
        return Camtronics_Files(Camtronics_Run(payloads));
    };
    // Uncompressed pages of one grey pixel, of their number from 0 on.
    const auto tiff = [](int pages) {
        std::vector<TIFF_Page> list;
        for (int page = 0; page < pages; ++page) list.emplace_back(Test_Frame{{1, 1}, {page % 256}});
        return File_Set{{{"pages.tif", TIFF_File_Of(std::move(list))}}};
    };
    // Headers of one 3 x 2 frame each, the first of which counts from 1, the next from 101, and so on.
    const auto toshiba_nm = [](int headers) {
        return File_Set{{{"scan", Toshiba_NM_File(std::vector<DICOM_Builder>(headers, Toshiba_NM_Header(1)))}}};
    };
    // The limit itself once, and rooms that take the same steps more cheaply.
    const Room_Case cases[] = {
        {"Optimed, all fit", optimed(100, 100), 100, 100, 99},
        {"Optimed, one more", optimed(101, 101), 101, 100, 99},
        {"Optimed, fewer than its archive gives", optimed(101, 400), 101, 100, 99},
        {"Optimed, many more, beside others", optimed(300, 300), 300, 96, 95},
        {"Bruker, all fit", bruker(100, 1), 100, 100, 4 * 99 + 3},
        {"Bruker, one more", bruker(101, 1), 101, 100, 4 * 99 + 3},
        {"Bruker, many more, beside others", bruker(300, 1), 300, 96, 4 * 95 + 3},
        {"Bruker volumes, all fit", bruker(99, 3), 99, 99, 4 * 98 + 3},
        {"Bruker volumes, one more", bruker(102, 3), 102, 99, 4 * 98 + 3},
        {"Bruker volumes, many more, beside others", bruker(300, 3), 300, 96, 4 * 95 + 3},
        {"Bruker without depth, all fit", bruker_no_depth(100), 100, 100, 4 * 99 + 3},
        {"Bruker without depth, many more, beside others", bruker_no_depth(300), 300, 96, 4 * 95 + 3},
        {"MVL Samsung, all fit", mvl(100), 100, 100, 99},
        {"MVL Samsung, one more", mvl(101), 101, 100, 99},
        {"MVL Samsung, many more, beside others", mvl(300), 300, 96, 95},
        {"Camtronics XA, all fit", camtronics(100), 100, 100, 99},
        {"Camtronics XA, one more", camtronics(101), 101, 100, 99},
        {"Camtronics XA, many more, beside others", camtronics(300), 300, 96, 95},
        {"Toshiba NM, all fit", toshiba_nm(100), 100, 100, 100 * 99 + 1},
        {"Toshiba NM, one more", toshiba_nm(101), 101, 100, 100 * 99 + 1},
        {"Toshiba NM, many more, beside others", toshiba_nm(300), 300, 96, 100 * 95 + 1},
        {"TIFF pages, all fit", tiff(100), 100, 100, 99},
        {"TIFF pages, one more than the limit", tiff(8001), 8001, 8000, 7999 % 256},
        {"TIFF pages, many more, beside others", tiff(300), 300, 96, 95},
    };
    Expect_The_First_Ones_Shown(cases, true);
}

TEST_F(Loading, A_Count_That_The_File_Cannot_Hold_Is_Refused_And_Not_Cut) {
    // A damaged archive entry of one pixel a frame: more frames than the entry gives.
    const File_Builder tiny = Optimed_Archive().words(107, {1, 1}).i16(284, 8000);
    // A data set that gives more images than its pixel file holds.
    const File_Set bruker = Bruker_Scan{.d3proc = "##$IM_SIZ=20000\n", .stored_images = 5000}.Files();
    const struct {
        const char* name;
        File_Set file;
        const char* error;
    } cases[] = {
        {"Optimed", Optimed_Files(File_Builder().resize(8001), tiny), "The run would hold 8001 frames of 1 x 1 pixels"},
        {"Bruker", bruker, "too short for 20000 images"},
    };
    const Temp_Dir folder;
    for (const auto& [name, file, error] : cases) {
        SCOPED_TRACE(name);
        log_.Clear();
        EXPECT_TRUE(Image_Load_File(Main_Window, file.Write(folder)).images.empty());
        EXPECT_EQ(log_.Count(error), 1) << log_.Text().substr(0, 500);
        EXPECT_EQ(log_.Count("Too many images"), 0);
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

/// All that a record holds of its geometry and pixels, but its position.
std::string Unplaced_Description(const Image_Header& ima) {
    const Image_Group_Study& g1 = ima.g1;
    const auto text = [](const Vect& v) { return String_Format("(%g %g %g %g)", v.x, v.y, v.z, v.t); };
    std::string description =
        String_Format("%dx%d %s %s %s %s %s flags %x type %x pixels", ima.x, ima.y, text(g1.spacing).c_str(),
                      text(g1.voxel_size).c_str(), text(g1.direction_h).c_str(), text(g1.direction_v).c_str(),
                      text(g1.direction_n).c_str(), To_Number(ima.image_flags & ~Image_Flag::Position_Derived),
                      To_Number(ima.scan_type));
    for (const int32_t value : All_Pixels(ima)) description += " " + std::to_string(value);
    return description;
}

// A reader's fixture without its position fields gives images without a position, and all else as before.
TEST(Unstated_Position, Stays_Unset_And_Changes_Nothing_Else) {
    const auto dicom = [](const DICOM_Builder& image) { return File_Set{{{"image.dcm", image.File()}}}; };
    const auto multi_frame =
        DICOM_Image(3, 2, 3).numbers(0x00180088, VR::DS, {2.5}).pixel_words(std::vector<int>(18, 7));
    const auto picker = [](bool placed) {
        Picker_Keywords keywords = {{"MODAL", "CT"},   {"F_CMPRS", "0"},    {"IMTYPE", "SLICE"}, {"RCNMTRX", "2"},
                                    {"RCNFSIZ", "8"},  {"RCNCX", "10"},     {"RCNCY", "-20"},    {"POSHF", "HEAD"},
                                    {"COUCHHT", "15"}, {"PATNAM", "DOE^JO"}};
        if (placed) keywords.emplace_back("COUCH", "1250");
        return File_Set{{{"image", Picker_Header(keywords).words(1024, {1, 2, 3, 400}).resize(1100)}}};
    };
    const auto esteen = [](bool placed) {
        File_Set set = Esteen_Files();
        for (Named_File& file : set.files) {
            if (!file.name.ends_with(".rot") || placed) continue;
            const std::string_view directions = "t11 = 0\nt12 = -1\nt21 = 1\nt33 = -1\n";
            file.content.assign(directions.begin(), directions.end());
        }
        return set;
    };
    const struct {
        const char* name;
        File_Set placed, unplaced;
    } cases[] = {
        {"DICOM", dicom(DICOM_Image(3, 2).pixel_words({1, 2, 3, 4, 5, 6})),
         dicom(DICOM_Image(3, 2).pixel_words({1, 2, 3, 4, 5, 6}).erase(0x00200032))},
        {"DICOM frames", dicom(multi_frame), dicom(DICOM_Builder(multi_frame).erase(0x00200032))},
        {"SMIS", SMIS_File(":IM_OFFSETS 1 2 3\r\n:IM_FOV 34 34 5\r\n"), SMIS_File(":IM_FOV 34 34 5\r\n")},
        {"Materialise", Materialise_File("PIXEL_SIZE: 0.5\nSLICE_POS: -20\n"), Materialise_File("PIXEL_SIZE: 0.5\n")},
        {"Picker IQ", picker(true), picker(false)},
        {"JUSTFF", Philips_File(JUSTFF_With_Pixels(JUSTFF_Fields(true))),
         Philips_File(JUSTFF_With_Pixels(JUSTFF_Fields(false)))},
        {"Esteen", esteen(true), esteen(false)},
    };
    for (const auto& [name, placed, unplaced] : cases) {
        SCOPED_TRACE(name);
        static_cast<void>(Load(placed));  // some readers warn only the first time
        const Loaded with = Load(placed), without = Load(unplaced);
        ASSERT_FALSE(with.images.empty()) << with.messages;
        ASSERT_EQ(with.images.size(), without.images.size()) << without.messages;
        EXPECT_EQ(with.messages, without.messages);
        for (size_t i = 0; i < with.images.size(); ++i) {
            EXPECT_TRUE(Is_Set(with.images[i].g1.position)) << i;
            EXPECT_FALSE(Is_Set(without.images[i].g1.position)) << i;
            EXPECT_EQ(Unplaced_Description(with.images[i]), Unplaced_Description(without.images[i])) << i;
        }
    }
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

/// Puts another file in the place of `path` right after its `swap_after`-th open, as a copy renamed into place would.
class Replaced_While_Loading {
public:
    Replaced_While_Loading(std::string path, std::string replacement, int swap_after)
        : path_(std::move(path)), replacement_(std::move(replacement)), swap_after_(swap_after) {
        current_ = this;
        File_Opened_Hook = &Opened;
    }
    ~Replaced_While_Loading() {
        File_Opened_Hook = nullptr;
        current_ = nullptr;
    }
    Replaced_While_Loading(const Replaced_While_Loading&) = delete;
    Replaced_While_Loading& operator=(const Replaced_While_Loading&) = delete;

    int Opens() const { return opens_; }

private:
    static void Opened(const std::string& path) {
        if (path != current_->path_) return;
        if (++current_->opens_ == current_->swap_after_) std::filesystem::rename(current_->replacement_, path);
    }

    static inline Replaced_While_Loading* current_ = nullptr;
    std::string path_;
    std::string replacement_;
    int swap_after_;
    int opens_ = 0;
};

TEST(Load, Reads_One_File_Under_A_Name_That_Another_Takes_Meanwhile) {
    const Temp_Dir folder;
    const std::string path = folder.Path("scan.dcm"), replacement = folder.Path("copy.dcm");
    const auto write = [&] {
        folder.Write(
            "scan.dcm",
            DICOM_Image(3, 2).text(0x00100010, VR::PN, "FIRST").pixel_words({1, 2, 3, 4, 5, 6}).File().content());
        folder.Write(
            "copy.dcm",
            DICOM_Image(3, 2).text(0x00100010, VR::PN, "SECOND").pixel_words({7, 8, 9, 9, 8, 7}).File().content());
    };

    // The load keeps the file that the name led to first, and reads its header and pixels from it.
    write();
    {
        const Replaced_While_Loading swap(path, replacement, 1);
        const Loaded loaded = Load_File(path);
        ASSERT_EQ(loaded.images.size(), 1U) << loaded.messages;
        EXPECT_EQ(Pixels(loaded.images[0]), (std::vector{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(Pelm_Name_To_DICOM(loaded.images[0].g3->patient_name), "FIRST");
    }
    EXPECT_FALSE(std::filesystem::exists(replacement));  // it took the name before the header was read

    // Past the files that it keeps open, it looks at each reopened one, whichever open the swap follows.
    write();
    int opens = 0;
    {
        const Open_Files keeps_none(0);
        const Replaced_While_Loading count(path, replacement, 0);
        ASSERT_EQ(Load_File(path).images.size(), 1U);
        opens = count.Opens();
    }
    EXPECT_GE(opens, 3);  // to detect, to read the header, to read the pixels
    for (int swap_after = 1; swap_after < opens; ++swap_after) {
        SCOPED_TRACE(testing::Message() << "swapped after open " << swap_after);
        write();
        const Open_Files keeps_none(0);
        const Replaced_While_Loading swap(path, replacement, swap_after);
        Expect_Refused(Load_File(path), "The file changed while it was read");
    }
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
