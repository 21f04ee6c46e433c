#include <gmock/gmock.h>

#include "convert/file_records.h"
#include "foundation/strings.h"
#include "image/pixels.h"
#include "support/formats/expect.h"
#include "support/formats/research_files.h"
#include "support/message_log.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr auto Big = Byte_Order::Big;
constexpr size_t End = File_Builder::End;

/// The records before they are moved to their first pixel and split.
Header_List Records(const File_Set& set) {
    const Temp_Dir folder;
    const Message_Log log;
    return Pelm_Image_Header_Read(nullptr, set.Write(folder));
}

/// Too short to be recognised.
File_Set Tiny(Format_Code format, std::string_view text) { return {{{"tiny", text}}, format}; }

double First_Value(const Loaded& loaded) {
    const Image_Header& image = loaded.images.at(0);
    return Image_Pixel_Rescale(Pixels(image)[0], image.g2.pix_type, image.g2.intercept, image.g2.slope);
}

TEST(Research_Formats, Open_From_File_And_From_Memory) {
    const auto pixels = Two_Slices(Big);
    File_Builder raw, interfile;
    raw.text(0, "RAW_DATA\nx:3 y:2 z:2 pixel_size:16 pixel_sign:1 pixel_swap:1 file_offset:80\f")
        .raw(80, pixels.content());
    interfile.raw(0, Interfile_Files("data starting block := 1\nimagedata byte order := BIGENDIAN").files[0].content)
        .text(44, ";")  // in front of the data file's name
        .raw(2048, pixels.content());

    const std::pair<File_Set, Format_Code> cases[] = {
        {{{{"one.raw", raw}}}, Format_Code::Raw},
        {{{{"one.hdr", interfile}}}, Format_Code::Interfile_3_3},
        {NRRD_File("endian: big\n", pixels), Format_Code::NRRD},
        {Materialise_File(), Format_Code::Materialise},
        {IGB_File(), Format_Code::IGB},
    };
    for (const auto& [set, format] : cases) {
        for (const Loaded& loaded : {Load(set), Load_From_Memory(set)}) {
            SCOPED_TRACE(set.files[0].name);
            EXPECT_EQ(loaded.format, format);
            EXPECT_EQ(loaded.messages, "");
            ASSERT_EQ(loaded.images.size(), 2U);
            EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(-1, -2, -3, -4, -5, -6));
        }
    }
}

TEST(Research_Formats, Read_Each_Pixel_Type) {
    const auto ones = File_Builder().i32(0, -2).resize(48);
    const auto real = [](Byte_Order order) { return File_Builder(order).f32(0, 20.5).f32(4, 30).resize(48); };
    const std::pair<File_Set, double> cases[] = {
        {NRRD_File("type: int8\n", ones), -2},
        {NRRD_File("type: uchar\n", ones), 254},
        {NRRD_File("type: float\ntype: signed int\n", ones), -2},
        {NRRD_File("type: float\nendian: big\n", real(Big)), 20.5},
        {Materialise_File("PIXEL_TYPE: UB\n", ones), 254},
        {Materialise_File("PIXEL_TYPE: I\nPIXEL_TYPE: UB \n", ones), -2},
        {IGB_File("type:char", ones), 254},
        {IGB_File("type:float", real(Byte_Order::Little)), 20.5},
        {Interfile_Files("number of bytes per pixel := 1\nnumber format := unsigned integer", ones), 254},
        // Slope 2, intercept 10.
        {SMIS_File("", 0, ones), 518},
        {SMIS_File("", 1, ones), 6},
        {SMIS_File("", 3), 12},
        {SMIS_File("", 4, ones), 6},
        {SMIS_File("", 5, real(Byte_Order::Little)), 51},
        {SMIS_File("", 6, File_Builder().f64(0, 20.5).f64(8, 30)), 51},
        // The float mapping is undone once, whatever the type.
        {Raw_Files("float_scale:2 float_offset:10"), 10.5},
        {Raw_Files("float_scale:2 float_offset:10 pixel_size:32 pixel_config:1", real(Byte_Order::Little)), 20.5},
    };
    for (const auto& row : cases) EXPECT_NEAR(First_Value(Load(row.first)), row.second, 0.01) << "row " << &row - cases;

    const Loaded colour = Load(IGB_File("type:rgba", File_Builder().raw(0, {0xFF, 0x33, 0x22, 0x11}).resize(48)));
    EXPECT_EQ(Pixels(colour.images.at(0))[0] & 0xFFFFFF, 0x332211);
}

TEST(Research_Formats, Say_Why_They_Refuse) {
    const std::string long_line(600, 'a');
    const std::pair<File_Set, const char*> cases[] = {
        {Raw_Files("magic:raw_data"), "bad magic (raw_data) in RAW header"},
        {Raw_Files("hospital:\"St Mary x:3"), "bad number of quotes (hospital:\"St Mary x:3)"},
        {Raw_Files("x:0 junk x:3"), "missing X, Y or TYPE in RAW header"},
        {Raw_Files("x:65539"), "Invalid image resolution (x:65539"},
        {Raw_Files("file_offset:4294967296"), "Invalid image offset"},
        {Raw_Files("image_offset:-2"), "Invalid image offset"},
        {Raw_Files("file_name:/etc/passwd"), "No data file (/etc/passwd)"},
        {Raw_Files(long_line), "[max= 510 char]"},

        {Interfile_Files("data compression := packed bits"), "unsupported compression (packed bits)"},
        {Interfile_Files("data encode := uuencode"), "unsupported encoding (uuencode)"},
        {Interfile_Files("number format := long float"), "unsupported pixel size (long float)"},
        {Interfile_Files("name of data file := ..\\other.i33"), "No data file (..\\other.i33)"},
        {Interfile_Files("name of data file := scan.h33"), "No data file in Interfile header"},
        {Interfile_Files("data starting block := 2097152"), "Invalid image offset"},
        {Interfile_Files("number of frame groups := 0"), "Invalid number of frame groups"},
        {Interfile_Files("number of frame groups := 2\nframe group number := 3"), "Invalid frame group number"},
        {Interfile_Files("number of frame groups := 60000"), "Too many"},
        {Interfile_Files("number of energy windows := 60000\nnumber of frame groups := 50"), "Too many"},
        {Interfile_Files("matrix size [1] := 60000\nmatrix size [2] := 60000\nnumber of frame groups := 2"),
         "Invalid image offset"},

        {NRRD_File("encoding: gzip\n"), "We only support \"raw\" encoding"},
        {NRRD_File("space units: \"cm\"\n"), "We only support \"mm\""},
        {NRRD_File("dimension: 5\n"), "Dimension (=5) must be between 2 and 4  in"},
        {NRRD_File("type: double\n"), "unsupported pixel size (Double)"},
        {NRRD_File("byte skip: -1\n"), "\"byte skip\""},
        {NRRD_File("line skip: 1\n"), "\"line skip\""},
        {NRRD_File("sizes: 3 2\n"), "\"sizes\" must follow"},
        {NRRD_File("sizes: 3 2 -1\n"), "Invalid image resolution"},
        {NRRD_File("data file: scan.raw\n", File_Builder()), "a separate \"data file\" in NRRD header"},
        {Tiny(Format_Code::NRRD, "NRRD\nsizes: 3 2\n"), "\"sizes\" must follow"},
        {Tiny(Format_Code::NRRD, "NRRD\ndimension: 2\nsizes: 1 1\ntype: int64\n\n12345678"), "missing X, Y"},

        {Materialise_File(std::string(80, 'a') + "\n"), "line too long (>80)"},
        {Materialise_File("HEADER_SIZE: -1\n"), "Invalid image offset"},
        {Tiny(Format_Code::Materialise, "X_SIZE: 1\nY_SIZE: 1\nHEADER_END"), "(0 /vs/ 1)"},

        {IGB_File("type:d_complex"), "unsupported pixel size (D_Complex) in GLI header"},
        {IGB_File("x: 3"), "missing X, Y or TYPE in GLI header"},
        {IGB_File("t:65535 vect_z:1"), "End of File"},
        {IGB_File(long_line), "[max= 260 char]"},

        {{{{"a", File_Builder().raw(0, SMIS_File("").files[0].content).resize(1200)}}}, "(110 /vs/ 120)"},
        {TAR_File(), "Invalid image resolution"},
    };
    for (const auto& [set, reason] : cases) Expect_Refused(Load(set), reason);
}

TEST(Research_Formats, Dump_Their_Headers) {
    EXPECT_THAT(Dump(Raw_Files("# note")), HasSubstr("     pixel_size : 16\n# note\n"));
    EXPECT_THAT(Dump(Interfile_Files()), HasSubstr("\n                     matrix size [] := 3\n"));
    EXPECT_THAT(Dump(SMIS_File(":END\r\n\r\n:CA a,b")),
                HasSubstr(":END: \n------ ------ Clinical Extension SMIS/MRSS/AVT ------ ------\n:CA: a b \n"));

    const Scoped trace(Trace_Level, int8_t{1});
    EXPECT_THAT(Load(TAR_File()).messages, HasSubstr("chksum =   001234 /vs/ 002130, 002130"));
}

TEST(Raw, Reads_Words_Comments_And_Gaps) {
    std::string more =
        "inc_h:0.5 dim_v:4 thickness:3 org_x:7 dir_h_y:1 dir_v_z:-1 image_offset:2 slice_orientation:Sagital\n"
        "image_type:ct patient_name:\"DOE, JANE\" patient_sex:Unknown patient_rotation:LEFT_decubitus colour:red\n";
    for (int i = 0; i < 11; ++i) more += "* note " + std::to_string(i) + " x:99\n";
    const Loaded loaded =
        Load(Raw_Files(more, File_Builder().words(0, {99, 1, 2, 3, 4, 5, 6, 99, 7, 8, 9, 10, 11, 12})));
    EXPECT_EQ(loaded.messages, "    WARNING: unknown key word (colour) in RAW header\n");

    EXPECT_THAT(Pixels(loaded.images.at(1)), ElementsAre(7, 8, 9, 10, 11, 12));
    const Image_Header& image = loaded.images[0];
    EXPECT_THAT(XYZ(image.g1.spacing), ElementsAre(0.5, 2, 3));
    EXPECT_THAT(XYZ(image.g1.position), ElementsAre(7, 0, 0));
    EXPECT_THAT(XYZ(image.g1.direction_v), ElementsAre(0, 0, -1));
    EXPECT_TRUE(Has(image.image_flags, Image_Flag::Directions_Given));
    EXPECT_EQ(image.scan_type, Scan_Type::Sagittal);
    EXPECT_EQ(image.modality, Modality::CT);
    EXPECT_EQ(image.g3.patient_name.given, "JANE");
    EXPECT_EQ(image.g3.patient_sex, 'O');
    EXPECT_EQ(image.g3.patient_position, Patient_Position::Decubitus_Left);
    EXPECT_EQ(image.g3.comments[9], "note 9 x:99");
}

TEST(Raw, Colour_Of_16_Bits_Keeps_Red_Green_Blue_In_Either_Byte_Order) {
    // Two pixels; both bytes of every sample differ, so a swap of bytes or of channels shows.
    const std::vector<int> rgb = {0x1201, 0x3402, 0x5603, 0x7804, 0x9A05, 0xBC06};
    const std::vector<int> planes = {0x1201, 0x7804, 0x3402, 0x9A05, 0x5603, 0xBC06};
    const struct {
        const char* what;
        Byte_Order order;
        const std::vector<int>& words;
    } cases[] = {
        {"pixel_swap:0 pixel_config:0", Byte_Order::Little, rgb},
        {"pixel_swap:0 pixel_config:1", Byte_Order::Little, planes},
        {"pixel_swap:1 pixel_config:0", Big, rgb},
        {"pixel_swap:1 pixel_config:1", Big, planes},
    };
    for (const auto& [what, order, words] : cases) {
        SCOPED_TRACE(what);
        const std::string more = std::string("x:2 y:1 z:1 pixel_sign:0 pixel_plane:3 ") + what;
        const Loaded loaded = Load(Raw_Files(more, File_Builder(order).words(0, words)));
        EXPECT_EQ(loaded.messages, "");
        ASSERT_EQ(loaded.images.size(), 1U);
        const Image_Header& image = loaded.images[0];
        EXPECT_EQ(image.g2.pix_type, Pixel_Type::RGB_16);
        const auto samples = image.data.samples<uint16_t>();
        EXPECT_THAT(std::vector<int>(samples.begin(), samples.end()), testing::ElementsAreArray(rgb));
    }
}

TEST(Interfile, Reads_General_Keys_And_Energy_Windows) {
    for (const std::string time : {"14:05:30", "140530"}) {
        const Loaded loaded = Load(Interfile_Files(
            "study time := " + time +
            "\nPatient ID := 1234 ; or so\n; total number of images := 5\ndata compression :=\nmatrix size [4] := 9\n"
            "energy window [1] := early\nnumber of energy windows := 2\nenergy window [2] := Tc\n"
            "energy window upper level [2] := 154\nenergy window [3] := outside\nflood corrected := Y"));
        EXPECT_EQ(loaded.messages, "");
        const Image_Header& image = loaded.images.at(1);
        EXPECT_EQ(image.modality, Modality::NM);
        EXPECT_EQ(image.g3.patient_ID, "1234");
        EXPECT_EQ(Pelm_Time_Seconds(image.g1.study_time), 14 * 3600 + 5 * 60 + 30);
        EXPECT_THAT(image.g4.nm.image_correction, ElementsAre("UNIF"));
    }
    const auto nm = Records(Interfile_Files("number of energy windows := 2\nenergy window [2] := Tc\n"
                                            "energy window upper level [2] := 154"))
                        .at(0)
                        .g4.nm;
    EXPECT_THAT(nm.energy_window_name, ElementsAre("", "Tc"));
    EXPECT_THAT(nm.energy_window_upper_limit, ElementsAre(0, 154));
}

TEST(Interfile, Finds_A_Data_File_Named_As_On_Another_Machine_Beside_The_Header) {
    for (const char* name : {"/data/scans/scan.i33", "C:\\SCANS\\Scan.i33", "..\\data\\scan.i33"}) {
        const Loaded loaded = Load(Interfile_Files(std::string("name of data file := ") + name));
        ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
        EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(-1, -2, -3, -4, -5, -6));
        EXPECT_THAT(loaded.messages, HasSubstr(std::string("header names its data file ") + name + " outside"));
        EXPECT_EQ(loaded.complaints, 1);
    }
}

TEST(Interfile, Gives_Each_Frame_Group_Its_Record_And_Times) {
    // As many groups as images in all.
    const Loaded loaded = Load(
        Interfile_Files("number of frame groups := 2\nframe group number := 1\nnumber of images this frame group := 1\n"
                        "frame group number := 2\nnumber of images this frame group := 1"));
    ASSERT_EQ(loaded.images.size(), 2U) << loaded.messages;
    EXPECT_THAT(Pixels(loaded.images[1]), ElementsAre(-1, -2, -3, -4, -5, -6));
    EXPECT_EQ(loaded.images[1].g1.series_num, 2);

    const Image_Header record = Records(Interfile_Files("number of images this frame group := 3\n"
                                                        "image duration (sec) := 0.5\npause between images (sec) := 2\n"
                                                        "pause between frame groups (sec) := 10"))
                                    .at(0);
    EXPECT_THAT(record.g1.frame_time_vector, ElementsAre(0, 2500, 5000));
    EXPECT_THAT(record.g4.nm.frame_duration, ElementsAre(500));
    EXPECT_THAT(record.g4.nm.time_slice_vector, ElementsAre(1, 2, 3));
    EXPECT_EQ(record.g4.scan_time, 17.5);
}

TEST(Interfile, Turns_Slice_Distances_Into_Millimetres) {
    const std::string distances = "slice thickness (pixels) := 1.6\ncentre-centre slice separation (pixels) := 3.2\n";
    const std::string factor = "scaling factor (mm/pixel) ";
    const std::tuple<std::string, float, float> cases[] = {
        {distances, 1.6F, 3.2F},
        {distances + factor + "[1] := 2.5", 4, 8},
        {distances + factor + "[1] := 0.5\n" + factor + "[2] := 0.75", 1, 2},
        {factor + "[3] := 7\n" + distances + factor + "[1] := 2.5", 4, 7},
    };
    for (const auto& [lines, thickness, spacing] : cases) {
        const Header_List images = Load(Interfile_Files(lines)).images;
        EXPECT_FLOAT_EQ(images.at(0).g1.voxel_size.z, thickness) << lines;
        EXPECT_FLOAT_EQ(images.at(1).g1.spacing.z, spacing) << lines;
        EXPECT_FLOAT_EQ(images[1].g1.position_d - images[0].g1.position_d, spacing) << lines;
        EXPECT_FALSE(Is_Set(images[1].g1.position));  // the header states none
    }
}

/// A 2 x 2 image whose header names no byte order unless the keys do.
File_Set Interfile_Image(const std::string& keys, const File_Builder& pixels) {
    const std::string header =
        "!INTERFILE :=\n!name of data file := scan.i33\n!matrix size [1] := 2\n"
        "!matrix size [2] := 2\n" +
        keys + "\n!END OF INTERFILE :=\n";
    return {{{"scan.h33", File_Builder().text(0, header)}, {"scan.i33", pixels}}};
}

TEST(Interfile, Reads_Big_Endian_Where_No_Key_Names_The_Byte_Order) {
    const std::string unsigned_16 = "number format := unsigned integer\nnumber of bytes per pixel := 2";
    const std::string signed_32 = "number format := signed integer\nnumber of bytes per pixel := 4";
    const auto four = [](Byte_Order order, std::initializer_list<int64_t> values) {
        File_Builder file(order);
        for (const int64_t value : values) file.i32(File_Builder::End, value);
        return file;
    };
    const struct {
        std::string keys;
        File_Builder pixels;
        std::vector<double> values;
    } cases[] = {
        // Values over the whole range, which tells neither order from the other.
        {unsigned_16, File_Builder(Big).words(0, {1, 0x1234, 0xFFFF, 0x8000}), {1, 0x1234, 0xFFFF, 0x8000}},
        {"number format := signed integer\nnumber of bytes per pixel := 2",
         File_Builder(Big).words(0, {-2, 300, -32768, 32767}),
         {-2, 300, -32768, 32767}},
        {signed_32, four(Big, {-2000000000, 7, 2000000000, -1}), {-2000000000, 7, 2000000000, -1}},
        {"number format := short float\nnumber of bytes per pixel := 4",
         File_Builder(Big).f32(0, 20.5).f32(4, -3).f32(8, 1000).f32(12, 0),
         {20.5, -3, 1000, 0}},
        // The key holds where it is given.
        {unsigned_16 + "\nimagedata byte order := LITTLEENDIAN",
         File_Builder().words(0, {1, 0x1234, 0xFFFF, 0x8000}),
         {1, 0x1234, 0xFFFF, 0x8000}},
        // Writers differ in the case of the values.
        {unsigned_16 + "\nimagedata byte order := littleendian",
         File_Builder().words(0, {16628, 4264, 149, 46637}),
         {16628, 4264, 149, 46637}},
        {"number format := Signed Integer\nnumber of bytes per pixel := 2\nimagedata byte order := bigendian",
         File_Builder(Big).words(0, {15604, -31847, -27170, -12387}),
         {15604, -31847, -27170, -12387}},
        // A misread that shows is mended still.
        {unsigned_16, File_Builder().words(0, {1, 2, 240, 100}), {1, 2, 240, 100}},
    };
    for (const auto& [keys, pixels, values] : cases) {
        const Loaded loaded = Load(Interfile_Image(keys, pixels));
        ASSERT_EQ(loaded.images.size(), 1U) << keys << loaded.messages;
        const Image_Header& image = loaded.images[0];
        for (size_t i = 0; i < values.size(); ++i) {
            const double value =
                Image_Pixel_Rescale(Pixels(image)[i], image.g2.pix_type, image.g2.intercept, image.g2.slope);
            EXPECT_NEAR(value, values[i], 0.05) << keys << " pixel " << i;
        }
    }
    // The key is the whole file's, wherever it stands.
    const Loaded groups =
        Load(Interfile_Image(unsigned_16 + "\nnumber of frame groups := 2\nimagedata byte order := LITTLEENDIAN",
                             File_Builder().words(0, {1, 2, 3, 4, 1, 0x1234, 0xFFFF, 0x8000})));
    ASSERT_EQ(groups.images.size(), 2U) << groups.messages;
    EXPECT_THAT(Pixels(groups.images[1]), ElementsAre(1, 0x1234, 0xFFFF, 0x8000));
}

TEST(NRRD, Reads_Geometry_And_Passes_Over_What_Is_Missing) {
    const File_Set set = NRRD_File("spacings: 0.5 nan\nspace origin: (1, 2, 3)\nbyte skip: 0\nkey:\n# " +
                                   std::string(300, 'a') + "\ndimension: 4\nsizes: 3 2 1 2\n");
    const Image_Header record = Records(set).at(0);
    EXPECT_THAT(XYZ(record.g1.spacing), ElementsAre(0.5, Unset, Unset));
    EXPECT_THAT(XYZ(record.g1.position), ElementsAre(1, 2, 3));
    EXPECT_THAT(XYZ(record.g1.direction_v), ElementsAre(0, -1, 0));
    EXPECT_EQ(record.t, 2);
    EXPECT_EQ(record.g1.series_num, 12);
    EXPECT_EQ(Load(set).messages, "WARNING: Problem with line[10] \"key\"\n");
}

// Each axis steps by its space direction, whose length is its spacing; the origin is the first sample's centre. A
// patient space turns into ours (left, back, up) by the signs of its name, and a mirror among them reverses the normal.
TEST(NRRD, Places_Each_Slice_By_The_Space_Directions) {
    constexpr float Root_Half = 0.70710678F;
    const struct {
        std::string lines;
        Vect h, v, spacing, second_slice;
    } cases[] = {
        {"space: right-anterior-superior\nspace directions: (0.5,0,0) (0,0.75,0) (0,0,2)\n",
         {-1, 0, 0},
         {0, -1, 0},
         {0.5, 0.75, 2},
         {-1, -2, 5}},
        {"space: LPS\nspace directions: (0.5,0,0) (0,0.75,0) (0,0,2)\n",
         {1, 0, 0},
         {0, 1, 0},
         {0.5, 0.75, 2},
         {1, 2, 5}},
        {"space: left-anterior-superior\nspace directions: (0.5,0,0) (0,0.75,0) (0,0,2)\n",
         {1, 0, 0},
         {0, -1, 0},
         {0.5, 0.75, -2},
         {1, -2, 5}},
        {"space: LPS\nspace directions: (0.5,0,0) (0,0.75,0) (0,0.5,2)\n",  // a tilted gantry
         {1, 0, 0},
         {0, 1, 0},
         {0.5, 0.75, 2},
         {1, 2.5, 5}},
        {"space: RAS\nspacings: nan nan nan\nspace directions: (0,0,-3) (1,1,0) (1,-1,0)\n",
         {0, 0, -1},
         {-Root_Half, -Root_Half, 0},
         {3, std::sqrt(2.0F), std::sqrt(2.0F)},
         {-2, -1, 3}},
    };
    for (const auto& [lines, h, v, spacing, second] : cases) {
        const Loaded loaded = Load(NRRD_File(lines + "space origin: (1,2,3)\n"));
        ASSERT_EQ(loaded.images.size(), 2U) << lines << loaded.messages;
        EXPECT_EQ(loaded.messages, "") << lines;
        const Image_Group_Study& g1 = loaded.images[1].g1;
        EXPECT_THAT(g1.direction_h, Is_At(h.x, h.y, h.z)) << lines;
        EXPECT_THAT(g1.direction_v, Is_At(v.x, v.y, v.z)) << lines;
        EXPECT_THAT(g1.spacing, Is_At(spacing.x, spacing.y, spacing.z)) << lines;
        EXPECT_THAT(g1.position, Is_At(second.x, second.y, second.z)) << lines;
    }
}

TEST(NRRD, Leaves_Unplaced_What_It_Cannot_Place_And_Says_So) {
    const std::string axial = "space directions: (0.5,0,0) (0,0.75,0) (0,0,2)\n";
    const struct {
        std::string lines;
        Vect spacing;
        const char* warning;
    } cases[] = {
        {"space: scanner-xyz\n" + axial, {0.5, 0.75, 2}, "space \"scanner-xyz\" is no patient frame"},
        {"space: RAS\nspace directions: (1,0,0) (2,0,0) (0,0,2)\n", {Unset, Unset, Unset}, "no extent along a row"},
        {"space: RAS\nspace directions: (1,0,0) (0,1,0) (0,nan,2)\n", {1, 1, Unset}, "direction that is not a vector"},
        {"space: RAS\nspace directions: (1,0,0) (0,1,0) (1,1,0)\n", {1, 1, Unset}, "lies in the image plane"},
        {"space: RAS\nspace directions: (1,0,0) (0,1,0)\n", {Unset, Unset, Unset}, "for 2 of 3 axes: ignored"},
        {"spacings: 0 inf 2\n", {Unset, Unset, 2}, "NRRD spacing of 0: ignored"},
    };
    for (const auto& [lines, spacing, warning] : cases) {
        const Image_Header record = Records(NRRD_File(lines + "space origin: (1,2,3)\n")).at(0);
        EXPECT_THAT(XYZ(record.g1.spacing), ElementsAre(spacing.x, spacing.y, spacing.z)) << lines;
        EXPECT_THAT(XYZ(record.g1.direction_v), ElementsAre(0, -1, 0)) << lines;
        EXPECT_THAT(Load(NRRD_File(lines)).messages, HasSubstr(warning)) << lines;
    }
    const Loaded nan_origin = Load(NRRD_File("space origin: (1, nan, 3)\n"));
    EXPECT_THAT(nan_origin.messages, HasSubstr("\"space origin\" that is not a point: ignored"));
    EXPECT_EQ(Records(NRRD_File("space origin: (1, nan, 3)\n")).at(0).g1.position, Image_Header().g1.position);
}

TEST(Materialise, Reads_Keys_Up_To_A_Line_Without_One) {
    const Loaded loaded = Load(Materialise_File(
        "PIXEL_SIZE: 0.5\nSLICE_POS: -20\nPATIENT_NAME: DOE JANE\nINSTITUTE: St\x01Mary \n X_SIZE: 1\nY_SIZE: 1\n"));
    EXPECT_EQ(loaded.messages, "    ERROR:  Non print. caract. 0x01 in header\n");
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_EQ(image.g1.spacing.y, 0.5);
    EXPECT_EQ(image.g1.position.z, -20);
    EXPECT_EQ(image.g3.patient_name.family, "DOE");
    EXPECT_EQ(image.g3.hospital_name, "St_Mary");
}

TEST(IGB, Reads_Labelled_Comments) {
    const Loaded loaded =
        Load(IGB_File("tilt:0 uid:ABCDEF01 inc_x:0.5 # patient name  : Doe Jane\n# Serie descript: Head  "
                      "\n#Hospital\n# Patient sex\n"));
    const Image_Header& image = loaded.images.at(0);
    EXPECT_EQ(image.modality, Modality::CT);
    EXPECT_EQ(image.group_key, 0xABCDEF01);
    EXPECT_EQ(image.g1.spacing.x, 0.5);
    EXPECT_EQ(image.g1.series_num, 42);
    EXPECT_TRUE(Equal_No_Case(image.g3.patient_name.family, "Doe"));
    EXPECT_EQ(image.g1.series_comment, "Head");
    EXPECT_EQ(image.g3.comments[1], "Hospital");
    EXPECT_EQ(image.g3.patient_sex, 0);
}

TEST(IGB, Counts_Its_Lines_And_Repeats_Positions_For_Each_Time) {
    auto file = File_Builder().text(0, "x:3 y:1 z:2 t:2 type:short vect_z:1 org_x:4 sup:2" + std::string(10, '\n'));
    const Loaded loaded = Load({{{"a.igb", file.f32(End, 10).f32(End, 25).raw(End, Two_Slices().content())}}});
    ASSERT_EQ(loaded.images.size(), 4U) << loaded.messages;
    EXPECT_THAT(Pixels(loaded.images[3]), ElementsAre(-4, -5, -6));
    EXPECT_THAT(XYZ(loaded.images[2].g1.position), ElementsAre(4, 0, 10));
    EXPECT_THAT(XYZ(loaded.images[3].g1.position), ElementsAre(4, 0, 25));
}

TEST(SMIS, Reads_The_Parameter_File) {
    const Image_Header record =
        Records(SMIS_File(":OBSERVE_FREQUENCY \"1H 0.0\", 4001300000\r\n:NO_SAMPLES no_samples, 256\r\n"
                          ":SAMPLE_PERIOD sp10, 10\r\n:NO_VIEWS 128\r\n:NO_VIEWS\r\n:NO_VIEWS_2 32\r\n:VAR te, 20\r\n"
                          ":PPL c:\\smis\\se.ppl\r\n:IM_FOV 34 17 5\r\n:IM_FOV 1 1\r\n:IM_ORIENTATION 900 0 900\r\n"))
            .at(0);
    const Image_MR_Info& mr = record.g4.mr;
    EXPECT_EQ(mr.imaging_nucleus, "1H");
    EXPECT_FLOAT_EQ(mr.imaging_frequency, 400.13F);
    EXPECT_EQ(mr.pixel_bandwidth, 39062.5);
    EXPECT_THAT(mr.acquisition_matrix, ElementsAre(256, 256, 128, 128));
    EXPECT_EQ(mr.acquisition_type, "3D");
    EXPECT_EQ(mr.echo_time, 20);
    EXPECT_EQ(mr.pulse_seq, "se");
    EXPECT_EQ(record.g2.pix_size, 12);
    EXPECT_THAT(XYZ(record.g1.spacing), ElementsAre(2, 1, 5));
    EXPECT_THAT(record.g1.direction_h, Is_At(0, 0, 1));
    EXPECT_THAT(record.g1.direction_v, Is_At(1, 0, 0));

    EXPECT_EQ(Records(SMIS_File(" :NO_VIEWS_2 32")).at(0).g4.mr.acquisition_type, "");
}

TEST(SMIS, Reads_The_Clinical_Extension) {
    const Image_Header image =
        Load(SMIS_File(":END\r:PA_NAME \"DOE, JANE\"\r:EX_DATE \"03/05/98\"\r:EX_POSN \"Ft/Prn\"\r"
                       ":EX_COIL Jt\r:SC_DURN 1/2/3.5\r:IM_PPROC \"a Mip\"",
                       2, File_Builder().i16(0, 5000)))
            .images.at(0);
    EXPECT_EQ(image.g1.image_comment, "A knee");
    EXPECT_EQ(image.g3.patient_name.given, "JANE");
    EXPECT_EQ(Pelm_Date_Time_To_DICOM(image.g1.study_date, {}), "19980305");
    EXPECT_EQ(image.g3.patient_entry, Patient_Entry::Feet_First);
    EXPECT_EQ(image.g3.patient_position, Patient_Position::Prone);
    EXPECT_EQ(image.g4.mr.receiving_coil, "Joint");
    EXPECT_EQ(image.g4.scan_time, 3723.5);
    EXPECT_EQ(image.scan_type, Scan_Type::Derived);
    EXPECT_EQ(image.g4.mr.post_processing, MR_Post_Processing::MIP);
    EXPECT_EQ(Pixels(image)[0], 5000);  // all 16 bits count now
}

}  // namespace
}  // namespace pelm::test
