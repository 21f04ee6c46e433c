#include <gmock/gmock.h>

#include <filesystem>
#include <span>

#include "convert/record_completion.h"
#include "foundation/program.h"
#include "image/orientation.h"
#include "image/pixels.h"
#include "support/formats/bruker_varian_files.h"
#include "support/formats/expect.h"
#include "support/rules_state.h"

namespace pelm::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// ---- Bruker ----

Loaded Load_Scan(const Bruker_Scan& scan) { return Load(scan.Files()); }

/// The scan's files with no field of view in "reco".
File_Set Without_Reconstruction_Extent(const Bruker_Scan& scan) {
    File_Set set = scan.Files();
    Named_File& reco = set.files[1];
    std::string text(reco.content.begin(), reco.content.end());
    const std::string_view extent = "##$RECO_fov=( 2 )\n0.1 0.3\n";
    text.erase(text.find(extent), extent.size());
    reco = {reco.name, text};
    return set;
}

TEST(Bruker, Opens_With_The_Fields_Of_All_Its_Files) {
    const Loaded loaded = Load_Scan({
        .d3proc = "##$IM_SIZ=3\n##$NC_proc=-2\n",
        .imnd = "##$IMND_echo_time=( 3 )\r\n 10  20\r\n30\r\n##$IMND_total_time=1h2m30s\n##$IMND_slice_thick=1.5\n",
        .acqp = "##$ACQ_echo_time=( 2 )\n7 8\n##$ACQ_abs_time=(1418306134, 507, 60)\n##$ACQ_scan_name=<scan (b)>\n"
                "##$ACQ_repetition_time=( 2000000000, 2000000000, 9 )\n1 2 3\n##$ACQ_station=( 64 )\n<Magnet 7>\n",
        .subject =
            "##$SUBJECT_id=( 64 )\n<M01>\n##$SUBJECT_dbirth=<01/02/1990>\n##$SUBJECT_entry=SUBJ_ENTRY_HeadFirst\n",
    });
    EXPECT_EQ(loaded.messages, "");
    ASSERT_EQ(loaded.images.size(), 3U);

    const Image_Header& image = loaded.images[2];
    EXPECT_THAT(Pixels(image), ElementsAre(11, 12, 9, 10));  // the bottom row is stored first
    EXPECT_EQ(image.g2.series_min, 1);
    EXPECT_EQ(loaded.images[0].g2.series_max, 12);
    EXPECT_EQ(image.g2.slope, 0.25);
    EXPECT_EQ(image.g1.image_num, 3);
    EXPECT_THAT(image.g1.spacing, Is_At(0.5, 1.5, 1.5));
    EXPECT_FALSE(Is_Set(image.g1.position));  // nothing says where the slices lie
    EXPECT_EQ(image.g4.mr.echo_time, 30);
    EXPECT_EQ(image.g4.mr.repetition_time, 3);
    EXPECT_EQ(image.g4.scan_time, 3750);
    EXPECT_FALSE(Is_Set(image.g1.series_date));
    EXPECT_EQ(image.g1.series_comment, "scan (b)");
    EXPECT_EQ(image.g4.station, "Magnet 7");
    EXPECT_EQ(image.g3.patient_ID, "M01");
    EXPECT_EQ(image.g3.birth_date.month, 2);
}

TEST(Bruker, Lays_Out_The_Pixel_File) {
    const struct {
        Bruker_Scan scan;
        size_t images;
        std::vector<int> last;
    } cases[] = {
        {{.reco = "##$RECO_size=( 3 )\n2 2 2\n", .d3proc = "##$IM_SIZ=4\n", .stored_images = 4}, 4, {15, 16, 13, 14}},
        {{.d3proc = "##$IM_SIZ=2\n##$IM_SIT=2\n", .stored_images = 4}, 4, {15, 16, 13, 14}},
        {{.d3proc = "", .imnd = "##$IMND_echo_time=( 900 )\n1 2\n"}, 2, {7, 8, 5, 6}},
        {{.d3proc = "##$DATTYPE=ip_byte\n##$IM_SIZ=2\n"}, 2, {4, 0, 3, 0}},
        {{.d3proc = "##$DATTYPE=5\n"}, 1, {0x60005, 0x80007, 0x20001, 0x40003}},
        {{.d3proc = "##$PR_STA=( 16 )\n1 1 1 0\n"}, 1, {0x300, 0x400, 0x100, 0x200}},
        {{.reco = "##$RECO_wordtype=_32BIT_SGN_INT\n", .d3proc = ""}, 1, {0x60005, 0x80007, 0x20001, 0x40003}},
        {{.reco = "##$RECO_wordtype=_32BIT_SGN_INT\n##$RECO_wordtype=16BIT_SGN_INT\n", .d3proc = ""}, 1, {3, 4, 1, 2}},
        {{.reco = "##$RECO_wordtype=_32BIT_SGN_INT\n##$RECO_wordtype=_16BIT_SGN_INT\n", .d3proc = ""}, 1, {3, 4, 1, 2}},
    };
    for (const auto& [scan, images, last] : cases) {
        SCOPED_TRACE(scan.d3proc);
        const Loaded loaded = Load_Scan(scan);
        EXPECT_EQ(loaded.messages, "");
        ASSERT_EQ(loaded.images.size(), images);
        EXPECT_EQ(Pixels(loaded.images.back()), last);
    }

    File_Set no_depth = Bruker_Scan{.d3proc = "##$IM_SIX=2\n##$IM_SIY=2\n##$IM_SIZ=3\n##$RECO_byte_order=x\n"}.Files();
    no_depth.files[1].content.clear();
    EXPECT_THAT(Pixels(Load(no_depth).images.at(1)), ElementsAre(7, 8, 5, 6));
}

TEST(Bruker, Takes_The_Field_Of_View_From_D3proc_Unless_That_Is_A_Placeholder) {
    const auto spacing = [](const std::string& d3proc) {
        return Load_Scan({.d3proc = d3proc}).images.at(0).g1.spacing;
    };
    EXPECT_THAT(spacing("##$IM_SIZ=3\n##$PR_STA=( 16 )\n1 2 0.6 0\n"), Is_At(5, 10, 2));
    EXPECT_THAT(spacing("##$IM_SIZ=3\n##$PR_STA=( 16 )\n1 1 1 0\n"), Is_At(0.5, 1.5, Unset));
    EXPECT_THAT(spacing("##$PR_STA=( 16 )\n1 2 0.6 0\n##$IM_SIZ=3\n"), Is_At(5, 10, Unset));  // no count to divide by
}

// The imaging method's field of view, in centimetres, fills in only what the reconstruction did not give.
TEST(Bruker, Takes_The_Imaging_Field_Of_View_Where_The_Reconstruction_Gives_None) {
    const auto spacing = [](const std::string& imnd) {
        return Load(Without_Reconstruction_Extent({.imnd = imnd})).images.at(0).g1.spacing;
    };
    EXPECT_THAT(spacing("##$IMND_fov=( 2 )\n2 4\n"), Is_At(10, 20, Unset));
    EXPECT_THAT(spacing("##$IMND_fov_eq=3\n##$IMND_fov=( 2 )\n2 4\n"), Is_At(15, 15, Unset));
    EXPECT_THAT(Load_Scan({.imnd = "##$IMND_fov=( 2 )\n2 4\n"}).images.at(0).g1.spacing, Is_At(0.5, 1.5, Unset));
}

// Slices are stacked by their centre-to-centre separation, or by thickness and gap; without either, by the thickness.
TEST(Bruker, Stacks_Slices_By_Their_Separation_Or_Thickness_And_Gap) {
    const std::string three = "##$IM_SIZ=3\n";
    const struct {
        std::string imnd, acqp;
        float spacing;
    } cases[] = {
        {"", "##$ACQ_slice_thick=( 3 )\n1.5 1.5 1.5\n##$ACQ_slice_gap=( 3 )\n0.5 0.5 0.5\n", 2},
        {"", "##$ACQ_slice_thick=( 3 )\n1.5 1.5 1.5\n##$ACQ_slice_gap=( 3 )\n0 0 0\n", 1.5},
        {"", "##$ACQ_slice_thick=( 3 )\n1.5 1.5 1.5\n##$ACQ_slice_sepn=( 3 )\n2.5 2.5 2.5\n", 2.5},
        {"", "##$ACQ_slice_sepn=( 3 )\n2.5 2.5 2.5\n##$ACQ_slice_thick=( 3 )\n1.5 1.5 1.5\n", 2.5},
        {"##$IMND_slice_thick=1.5\n##$IMND_slice_gap=1\n", "", 2.5},
        {"##$IMND_slice_gap=1\n##$IMND_slice_thick=1.5\n", "", 1.5},  // no thickness yet to add the gap to
        {"##$IMND_slice_thick=1.5\n##$IMND_slice_gap=1\n", "##$ACQ_slice_sepn=( 3 )\n4 4 4\n", 2.5},  // the first
        // One value, or one for the only package, holds for every slice; two for three slices hold for none.
        {"", "##$ACQ_slice_sepn=( 1 )\n2\n##$ACQ_slice_thick=1.5\n", 2},
        {"", "##$ACQ_slice_thick=1.5\n##$ACQ_slice_gap=0.25\n", 1.75},
        {"", "##$ACQ_slice_thick=1.5\n##$ACQ_slice_sepn=( 2 )\n2 3\n", 1.5},
    };
    for (const auto& [imnd, acqp, spacing] : cases) {
        SCOPED_TRACE(imnd + acqp);
        const Loaded loaded = Load_Scan({.d3proc = three, .imnd = imnd, .acqp = acqp, .stored_images = 3});
        ASSERT_EQ(loaded.images.size(), 3U) << loaded.messages;
        EXPECT_FLOAT_EQ(loaded.images[2].g1.spacing.z, spacing);
        EXPECT_FALSE(Is_Set(loaded.images[2].g1.position));  // nor along which normal
    }
}

TEST(Bruker, Turns_The_Directions_By_The_Slice_Angle_Of_Its_Own_Data_Set) {
    const std::string vectors =
        "##$IMND_slicepack_vector=( 1, 3 )\n0 0 1\n##$IMND_read_vector=( 1, 3 )\n1 0 0\n"
        "##$IMND_slice_offset=( 3 )\n-4 1 6\n";
    const auto turned = Load_Scan({.imnd = "##$IMND_slice_angle_eq=90\n" + vectors}).images.at(2).g1;
    EXPECT_THAT(turned.direction_h, Is_At(0, 1, 0));
    EXPECT_THAT(turned.direction_v, Is_At(-1, 0, 0));
    EXPECT_THAT(turned.position, Is_At(0.75, -0.25, 6));  // the centre less half the field of view
    EXPECT_THAT(Load_Scan({.imnd = vectors}).images.at(2).g1.direction_h, Is_At(-1, 0, 0));
    EXPECT_FALSE(Is_Set(Load_Scan({}).images.at(2).g1.position));  // nothing to step by
}

// Three slices of 2 x 2 pixels in a field of view of 1 x 3 mm, with their centres at -2, 0 and 2 mm along their
// normals: the first pixel lies a quarter of the field of view back along the rows and the columns.
TEST(Bruker, Places_Each_Slice_Only_Where_The_Patients_Frame_Gives_Its_Directions) {
    const auto vectors = [](const std::string& normals, const std::string& reads) {
        const auto count = std::to_string(std::ranges::count(normals, ' ') / 3 + 1);
        return "##$IMND_slicepack_vector=( " + count + ", 3 )\n" + normals + "\n##$IMND_read_vector=( " + count +
               ", 3 )\n" + reads + "\n";
    };
    const std::string offsets = "##$ACQ_slice_offset=( 3 )\n-2 0 2\n";
    const std::string one_frame =
        "##$ACQ_grad_matrix=( 3, 3, 3 )\n1 0 0 0 1 0 0 0 1 1 0 0 0 1 0 0 0 1 1 0 0\n0 1 0 0 0 1\n";
    const std::string three_frames =
        "##$ACQ_grad_matrix=( 3, 3, 3 )\n1 0 0 0 1 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1\n0 1 0 1 0 0\n";
    const std::string last_turned =
        "##$ACQ_grad_matrix=( 3, 3, 3 )\n1 0 0 0 1 0 0 0 1 1 0 0 0 1 0 0 0 1 1 0 0\n0 0 1 0 1 0\n";
    const std::string orthogonal = vectors("0 0 1 0 1 0 1 0 0", "1 0 0 1 0 0 0 1 0");
    const Scan_Type None = Scan_Type::None, Axial = Scan_Type::Axial, Coronal = Scan_Type::Coronal,
                    Sagittal = Scan_Type::Sagittal;
    const Vect Nowhere{};
    const Vect Unplaced = Unset_Position;
    const struct {
        const char* name;
        std::string imnd, acqp;
        std::array<Scan_Type, 3> planes;
        std::array<Vect, 3> first_pixels;  ///< zero for none
        Vect last_row_direction;           ///< zero for none that the parameters state
        bool warned = false;
    } cases[] = {
        {"axial",
         vectors("0 0 1", "1 0 0"),
         offsets + one_frame,
         {Axial, Axial, Axial},
         {Vect(0.25, 0.75, -2), Vect(0.25, 0.75, 0), Vect(0.25, 0.75, 2)},
         {-1, 0, 0}},
        {"coronal",
         vectors("0 1 0", "1 0 0"),
         offsets,
         {Coronal, Coronal, Coronal},
         {Vect(0.25, -2, -0.75), Vect(0.25, 0, -0.75), Vect(0.25, 2, -0.75)},
         {-1, 0, 0}},
        {"sagittal",
         vectors("1 0 0", "0 1 0"),
         offsets,
         {Sagittal, Sagittal, Sagittal},
         {Vect(-2, 0.25, 0.75), Vect(0, 0.25, 0.75), Vect(2, 0.25, 0.75)},
         {0, -1, 0}},
        {"orthogonal, each slice its vectors",
         orthogonal,
         offsets + three_frames,
         {Axial, Coronal, Sagittal},
         {Vect(0.25, 0.75, -2), Vect(0.25, 0, -0.75), Vect(2, 0.25, 0.75)},
         {0, -1, 0}},
        {"orthogonal, each slice its vectors, one plane named",
         orthogonal + "##$IMND_slice_orient=Transverse_Left_Right\n",
         offsets,
         {Axial, Coronal, Sagittal},
         {Vect(0.25, 0.75, -2), Vect(0.25, 0, -0.75), Vect(2, 0.25, 0.75)},
         {0, -1, 0}},
        {"orthogonal, one package's vectors",
         vectors("0 0 1", "1 0 0"),
         offsets + three_frames,
         {None, None, None},
         {Unplaced, Unplaced, Unplaced},
         Nowhere,
         true},
        {"orthogonal, one plane named",
         "##$IMND_slice_orient=Transverse_Left_Right\n",
         offsets + three_frames,
         {None, None, None},
         {Unplaced, Unplaced, Unplaced},
         Nowhere,
         true},
        {"orthogonal, scanner's frame alone",
         "",
         offsets + last_turned,
         {None, None, None},
         {Unplaced, Unplaced, Unplaced},
         Nowhere,
         true},
        // A named plane gives no side for the offsets to run to, and nothing at all gives no plane.
        {"plane named",
         "##$IMND_slice_orient=Coronal_Head_Foot\n",
         offsets,
         {Coronal, Coronal, Coronal},
         {Unplaced, Unplaced, Unplaced},
         Nowhere},
        {"moved within the plane",
         vectors("0 0 1", "1 0 0"),
         offsets + "##$ACQ_read_offset=( 3 )\n0 0 0\n##$ACQ_phase1_offset=( 3 )\n0 0 -0.8\n",
         {Axial, Axial, Axial},
         {Unplaced, Unplaced, Unplaced},
         {-1, 0, 0}},
        {"nothing", "", offsets + one_frame, {None, None, None}, {Unplaced, Unplaced, Unplaced}, Nowhere},
        // One offset for a package of slices as thick as they are apart: its copies step from it.
        {"one offset",
         vectors("0 0 1", "1 0 0") + "##$IMND_slice_offset=( 1 )\n1\n",
         "##$ACQ_slice_thick=1.5\n",
         {Axial, Axial, Axial},
         {Vect(0.25, 0.75, 1), Vect(0.25, 0.75, 2.5), Vect(0.25, 0.75, 4)},
         {-1, 0, 0}},
    };
    for (const auto& [name, imnd, acqp, planes, first_pixels, last_row_direction, warned] : cases) {
        SCOPED_TRACE(name);
        const Loaded loaded = Load_Scan({.imnd = imnd, .acqp = acqp});
        ASSERT_EQ(loaded.images.size(), 3U) << loaded.messages;
        EXPECT_EQ(loaded.messages.empty(), !warned) << loaded.messages;
        if (warned) {
            EXPECT_THAT(loaded.messages, HasSubstr("IMND_slicepack_vector and IMND_read_vector for each"));
        }
        for (size_t i = 0; i < 3; ++i) {
            const Image_Header& ima = loaded.images[i];
            EXPECT_EQ(ima.scan_type, planes[i]) << i;
            EXPECT_EQ(Has(ima.image_flags, Image_Flag::Orientation_Defaulted), planes[i] == None) << i;
            if (Is_Set(first_pixels[i])) {
                EXPECT_THAT(ima.g1.position, Is_At(first_pixels[i].x, first_pixels[i].y, first_pixels[i].z)) << i;
            } else {
                EXPECT_FALSE(Is_Set(ima.g1.position)) << i;
            }
        }
        if (!Is_Zero(last_row_direction)) {
            const Vect& h = last_row_direction;
            EXPECT_THAT(loaded.images[2].g1.direction_h, Is_At(h.x, h.y, h.z));
        }
    }

    // The warning says what is missing.
    EXPECT_THAT(Load_Scan({.imnd = vectors("0 0 1", "1 0 0"), .acqp = offsets + three_frames}).messages,
                HasSubstr("for each slice (given for 1 and 1 of 3)"));

    // Without a field of view the centre gives no first pixel.
    const File_Set no_extent = Without_Reconstruction_Extent({.imnd = vectors("0 0 1", "1 0 0"), .acqp = offsets});
    EXPECT_FALSE(Is_Set(Load(no_extent).images.at(2).g1.position));

    // A volume of three slices 2 mm apart, whose offset names the middle of the slab.
    const auto volume = [&](const std::string& extent) {
        return Load_Scan({.reco = "##$RECO_size=( 3 )\n2 2 3\n" + extent,
                          .imnd = vectors("0 0 1", "1 0 0"),
                          .acqp = "##$ACQ_slice_offset=( 1 )\n5\n"})
            .images.at(0)
            .g1.position;
    };
    EXPECT_THAT(volume("##$RECO_fov=( 3 )\n0.1 0.3 0.6\n"), Is_At(0.25, 0.75, 3));
    EXPECT_FALSE(Is_Set(volume("")));
}

TEST(Bruker, Tells_A_Contrast_Agent_From_None) {
    for (const std::string agent : {"<None>", "<>", "none", "<Gd>"}) {
        const auto g4 = Load_Scan({.acqp = "##$ACQ_contrast_agent=" + agent + "\n"}).images.at(0).g4;
        EXPECT_EQ(g4.contrast_route == Contrast_Route::Given, agent == "<Gd>") << agent;
    }
}

TEST(Bruker, Drops_Images_Beyond_The_Pixel_File) {
    const Loaded loaded = Load_Scan({.d3proc = "##$IM_SIZ=9\n", .stored_images = 2});
    ASSERT_EQ(loaded.images.size(), 2U);
    EXPECT_EQ(loaded.messages, "    ERROR: End of File while reading: (0 /vs/ 8)\n");
    EXPECT_EQ(loaded.images[1].g2.series_min, 1);
}

TEST(Bruker, Post_Processes_Each_Record_Once_And_Heeds_The_Result) {
    const Scoped hook(Header_PostProc_Hook, [](Window_Handle, Image_Header& ima) {
        ++ima.g1.series_num;
        return ima.g1.image_num < 4;
    });
    EXPECT_EQ(Load_Scan({}).images.at(2).g1.series_num, 1);
    EXPECT_TRUE(Load_Scan({.d3proc = "##$IM_SIZ=4\n", .stored_images = 4}).images.empty());
}

TEST(Bruker, Says_Why_It_Refuses) {
    File_Set no_pixels = Bruker_Scan().Files();
    no_pixels.files.pop_back();
    File_Set from_acqp = Bruker_Scan().Files();
    std::swap(from_acqp.files[0], from_acqp.files[3]);
    Expect_Refused({
        {Load(no_pixels), "missing file \"2dseq\""},
        {Load(from_acqp), "missing files \"d3proc\""},
        {Load_From_Memory(Bruker_Scan().Files()), "needs the other files"},
        {Load_Scan({.stored_images = 0}), "End of File"},
        {Load_Scan({.d3proc = "##$IM_SIZ=0\n"}), "Invalid number of images"},
        {Load_Scan({.reco = "##$RECO_size=( 3 )\n2 2 2\n"}), "Invalid number of images"},
        {Load_Scan({.d3proc = "##$IM_SIZ=65535\n"}), "too short for 65535 images"},
        {Load_Scan({.d3proc = "##$IM_SIX=65538\n"}), "Invalid image resolution"},
        {Load_Scan({.d3proc = "##$IM_SIX=65535\n##$IM_SIY=65535\n##$IM_SIZ=2\n"}), "Invalid image offset"},
    });
}

TEST(Bruker, Refuses_A_Pixel_File_That_Is_One_Of_Its_Parameter_Files) {
    const File_Set scan = Bruker_Scan().Files();
    const Named_File& pixels = scan.files.back();
    for (const bool is_symbolic : {true, false}) {
        for (const Named_File& parameters : std::span(scan.files).first(scan.files.size() - 1)) {
            SCOPED_TRACE(testing::Message() << (is_symbolic ? "symbolic" : "hard") << " link to " << parameters.name);
            const Temp_Dir folder;
            File_Set linked = scan;
            linked.files.pop_back();
            const std::string opened = linked.Write(folder);
            const std::string target = folder.Path(parameters.name);
            if (is_symbolic) {
                std::filesystem::create_symlink(target, folder.Path(pixels.name));
            } else {
                std::filesystem::create_hard_link(target, folder.Path(pixels.name));
            }
            const std::string relative = std::filesystem::path(parameters.name).lexically_relative("study/1/pdata/1");
            Expect_Refused(Load_File(opened), "The pixel file 2dseq is the parameter file \"" + relative + "\"");
        }
    }
    // A pixel file kept elsewhere and linked into the folder is read through the link.
    const Temp_Dir folder, store;
    File_Set linked = scan;
    linked.files.pop_back();
    const std::string opened = linked.Write(folder);
    std::filesystem::create_symlink(store.Write("2dseq", pixels.content), folder.Path(pixels.name));
    const Loaded loaded = Load_File(opened);
    ASSERT_EQ(loaded.images.size(), 3U) << loaded.messages;
    EXPECT_EQ(Pixels(loaded.images[2]), Pixels(Load(scan).images.at(2)));
}

TEST(Bruker, Dumps_Its_Parameters_Up_To_A_Line_That_Is_Too_Long) {
    const std::string dump =
        Dump(Bruker_Scan{.d3proc = "##$DATTYPE=4\n", .acqp = std::string(256, 'x') + "\n##$LOST=1\n"}.Files());
    EXPECT_THAT(dump, HasSubstr("\"RECO\" Header ----- -----\n made for a test\n                RECO_size = 2 2\n"));
    EXPECT_THAT(dump, HasSubstr("Unrecognized value for DATTYPE (=4)"));
    EXPECT_THAT(dump, HasSubstr("line too long (>256) in Bruker header\n----- ----- Bruker \"Subject\""));
}

// ---- Varian ----

Loaded Load_FDF(const File_Builder& file) { return Load({{{"slice.fdf", file}}}); }

const std::string Upright = "float orientation[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};\n";

TEST(Varian, Opens_With_Its_Parameter_Files) {
    std::string long_list = "pss 1 1\n3000";
    for (int i = 0; i < 3000; ++i) long_list += " 0.5";
    const Loaded loaded = Load({{
        {"scan/slice.fdf", FDF_Slice("char *abscissa[] = {\"mm\", \"mm\"};\r\nfloat roi[] = {1.2e+01, 4, 0.2}; # note\n"
                                     "float TE = 12.5;\nint display_order = 4;\nchar *nucleus[] = {\"H1\", \"C13\"};\n"
                                     "char *file = \"/data/rat.fid/fid\";\nchar *studyid = \"s 1\";\n")},
        {"scan/procpar", long_list + "\n0\n" + Procpar_Text("console", "later") + Procpar_Text("scantime", "2m:30s") +
                             "anatomy 2 2\n3 \"left knee\"\n\"b\"\n\"c\"\n2 \"x\" \"y\"\n" +
                             Procpar_Text("time_run", "20050131T093000") + "weight 1 1\n1 70000"},
        {"studypar", Procpar_Text("console", "first") + Procpar_Text("name", "WHO^JOHN")},
    }});
    EXPECT_EQ(loaded.messages, "");
    const Image_Header& image = loaded.images.at(0);
    EXPECT_THAT(Pixels(image), ElementsAre(1, 2, 3, 4, 5, 6));
    EXPECT_THAT(image.g1.spacing, Is_At(4, 2, 2));
    EXPECT_EQ(image.g1.image_num, 5);
    EXPECT_EQ(image.g1.study_ID, "s 1");
    EXPECT_EQ(image.g1.image_time.minute, 30);
    EXPECT_EQ(image.g4.mr.echo_time, 12.5);
    EXPECT_EQ(image.g4.mr.imaging_nucleus, "H1");
    EXPECT_EQ(image.g4.model, "first");
    EXPECT_EQ(image.g4.scan_time, 150);
    EXPECT_EQ(image.g4.anatomical_location, "left knee");
    EXPECT_EQ(image.g3.patient_name.family, "WHO");
    EXPECT_EQ(image.g3.patient_weight, 70);
}

TEST(Varian, Takes_The_Time_Of_The_Run_Only_When_It_Holds_One) {
    for (const auto& [run, has_time] :
         {std::pair{"20050131T093000", true}, {"20050131", false}, {"20050131T", false}}) {
        const Loaded loaded =
            Load({{{"scan/slice.fdf", FDF_Slice()}, {"scan/procpar", Procpar_Text("time_run", run)}}});
        const Image_Header& image = loaded.images.at(0);
        EXPECT_EQ(image.g1.image_date.day, 31) << run;
        EXPECT_EQ(Is_Set(image.g1.image_time), has_time) << run;
    }
}

TEST(Varian, Settles_The_Pixel_Type_Whatever_The_Order_Of_The_Lines) {
    const auto pixels = File_Builder().raw(0, {0xFE, 0xFF, 0, 1});
    const std::pair<std::string, int> cases[] = {
        {"int bigendian = 0;\nfloat bits = 16;\nchar *storage = \"integer\";\n", -2},
        {"char *storage = \"integer\";\nfloat bits = 8;\n", -2},
        {"char *storage = \"unsigned int\";\n", -0x100FFFF},
        {"char *storage = \"unsigned short\";\n", 0xFEFF},
        {"char *storage = \"unsigned char\";\n", 0xFE},
    };
    for (const auto& [lines, value] : cases) {
        EXPECT_THAT(Pixels(Load_FDF(FDF_File(lines + "float matrix[] = {1, 1};\n", pixels)).images.at(0)),
                    ElementsAre(value))
            << lines;
    }

    const auto floats = File_Builder(Byte_Order::Big).f32(0, -1).f32(4, 4.5);
    const auto real = Load_FDF(FDF_File("char *storage = \"float\";\nfloat matrix[] = {2, 1};\n", floats)).images.at(0);
    EXPECT_NEAR(Image_Pixel_Rescale(Pixels(real)[1], real.g2.pix_type, real.g2.intercept, real.g2.slope), 4.5, 0.01);
}

TEST(Varian, Turns_Every_Slice_Of_A_Volume) {
    File_Builder pixels(Byte_Order::Big);
    for (int i = 0; i < 24; ++i) pixels.i16(File_Builder::End, i);
    const auto file = FDF_File(
        "float rank = 3;\nchar *storage = \"short\";\nfloat matrix[] = {3, 2, 2, 2};\nfloat span[] = {3, 4, 1};\n"
        "float origin[] = {-1.5, -2, -0.5};\n" +
            Upright,
        pixels);
    for (const Loaded& loaded : {Load_FDF(file), Load_From_Memory({{{"", file}}})}) {
        ASSERT_EQ(loaded.images.size(), 4U);
        EXPECT_THAT(Pixels(loaded.images[3]), ElementsAre(23, 20, 22, 19, 21, 18));
        EXPECT_THAT(loaded.images[0].g1.spacing, Is_At(20, 10, 5));
        EXPECT_THAT(loaded.images[0].g1.position, Is_At(-20, 15, 5));
    }
}

TEST(Varian, Places_A_Slice_In_Patient_Axes) {
    const struct {
        std::string lines;
        Vect h, position;
    } cases[] = {
        // The location is the slice's centre: the first pixel's centre lies half the span less a pixel from it.
        {"float location[] = {1, 0, 2};\n", {1, 0, 0}, {0, 5, -20}},
        {"float location[] = {0, 0, 0};\n", {1, 0, 0}, {-10, 5, 0}},
        {"", {1, 0, 0}, {-15, 10, 0}},  // the location of the file before is forgotten
        {"char *position1 = \"feet first\";\n", {-1, 0, 0}, {15, 10, 0}},
        {"char *position2 = \"prone\";\n", {-1, 0, 0}, {15, -10, 0}},
        {"char *position2 = \"left\";\n", {0, -1, 0}, {10, 15, 0}},
        {"char *position2 = \"right\";\n", {0, 1, 0}, {-10, -15, 0}},
    };
    for (const auto& [lines, h, at] : cases) {
        const auto file = FDF_Slice("float span[] = {3, 2};\nfloat origin[] = {-1.5, -1};\n" + lines + Upright);
        const auto g1 = Load_FDF(file).images.at(0).g1;
        EXPECT_THAT(g1.direction_h, Is_At(h.x, h.y, h.z)) << lines;
        EXPECT_THAT(g1.position, Is_At(at.x, at.y, at.z)) << lines;
    }
}

TEST(Varian, Hands_Chosen_Parameters_To_The_Rules) {
    const Rules_State rules;
    const Temp_Dir installed, personal;
    installed.Write("Varian_rules.txt", "FLOAT_2 = te\r\nint_11:nv ; lines\nSTR5=\"coil\"\nABC_1 = x\n\nINT_3\n");
    personal.Write("Varian_rules.txt", "FLOAT_2\t= tr # wins\nSTRING_0 = seq");
    const Scoped installation(Inst_Path, installed.Path());
    const Scoped application(Application_Path, personal.Path());

    const std::string dump = Dump({{
        {"slice.fdf", FDF_Slice("int nv = 128;\nchar *seq = \"gems\";\n")},
        {"procpar", "tr 1 1\n1 2.5\n0\nte 1 1\n1 9\n0\n" + Procpar_Text("coil", "a b") + Procpar_Text("ident", "7")},
    }});
    EXPECT_EQ(Local_Var_Int[1], 128);
    EXPECT_EQ(Local_Var_Float[2], 2.5);
    EXPECT_EQ(Local_Var_Str[5], "a b");
    EXPECT_EQ(Local_Var_Str[0], " \"gems\";");
    EXPECT_THAT(dump, HasSubstr("line[4]: invalid variable in line \"ABC_1 = x\""));
    EXPECT_THAT(dump, HasSubstr("line[6]: Error getting info from line \"INT_3\""));
    EXPECT_THAT(dump, HasSubstr("!    tr = FLOAT_2\n                       tr ( 1): 2.5\n"));
    EXPECT_THAT(dump, HasSubstr("*                   ident ( 1): 7\n"));
    EXPECT_THAT(dump, HasSubstr("*             float  matrix[]  =  {3, 2};\n"));
}

TEST(Varian, Says_Why_It_Refuses) {
    Expect_Refused({
        {Load_FDF(FDF_Slice("char *storage = \"double\";\n")), "unsupported pixel size ( \"double\";)"},
        {Load_FDF(FDF_Slice("char *storage = \"float\";\nfloat bits = 64;\n")), "64 bits"},
        {Load_FDF(FDF_Slice("float matrix[] = {65539, 2};\n")), "Invalid image resolution"},
        {Load_FDF(FDF_Slice("float matrix[] = {3, 2, 0};\n")), "Invalid image resolution"},
        {Load_FDF(FDF_File("char *storage = \"char\";\nfloat matrix[] = {3};\n", File_Builder())), "matrix dimentions"},
        {Load_FDF(FDF_Slice("float rank = 3;\nfloat matrix[] = {65535, 65535, 80, 80};\n")), "End of File"},
        {Load_FDF(FDF_Slice(std::string(2048, 'x'))), "line too long in header"},
        {Load_FDF(FDF_Slice().resize(520)), "End of File while reading: (0 /vs/ 1)"},
    });
}

}  // namespace
}  // namespace pelm::test
