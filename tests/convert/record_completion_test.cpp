#include "records.h"

namespace pelm::test {
namespace {

class PostProc : public testing::Test {
protected:
    /// A 4 x 4 record of 16 bits in a file of that name and size.
    Image_Header In_File(const char* name, size_t size, Format_Code format, NEMA_Transfer_Mode quirk = {}) {
        Image_Header ima = Image_Header_For(Main_Window, folder_.Write(name, std::string(size, ' '))).value();
        ima.format = format;
        ima.NEMA_transfert = quirk;
        ima.x = ima.y = 4;
        ima.ima_offset = 100;
        ima.g2.pix_store = 16;
        return ima;
    }

    Message_Log log_;
    Temp_Dir folder_;
    Image_Header ima_ = Plain_Record(File_Builder(), {512, 256, 1, 1});
};

TEST_F(PostProc, Fills_Defaults_And_Leaves_Unknown_Sizes_Unset) {
    ima_.z = ima_.t = 0;
    const Image_Header ima = Post_Processed(ima_);
    EXPECT_EQ(Image_Frame_Count(ima), 1);
    EXPECT_EQ(ima.modality, Modality::OT);
    EXPECT_THAT(Parts(ima.g1.image_extent), testing::Each(Unset));
    EXPECT_EQ(ima.g1.orient_matrix, Matrix());

    ima_.modality = Modality::CT;
    EXPECT_EQ(Post_Processed(ima_).g2.pix_units, "HU");
}

TEST_F(PostProc, Takes_Each_Spacing_From_The_Best_Source) {
    ima_.z = 10;
    ima_.g1.image_extent.y = 64;
    ima_.g4.recon_diameter = 250;
    ima_.g1.voxel_size = {9, Unset, 3, 9};
    ima_.g1.frame_time = 40;
    const Image_Header ima = Post_Processed(ima_);
    EXPECT_THAT(Parts(ima.g1.spacing), ElementsAre(250.0F / 512, 0.25, 3, 0.04F));
    EXPECT_THAT(Parts(ima.g1.voxel_size), ElementsAre(9, 0.25, 3, 9));
    EXPECT_THAT(Parts(ima.g1.image_extent), ElementsAre(9 * 512, 64, 30, 9));
}

// The steps may use a spacing made from the thickness or a thickness made from the spacing, but the record says so.
TEST_F(PostProc, A_Slice_Spacing_Or_Thickness_Made_From_The_Other_Is_Marked) {
    constexpr auto Spacing_Made = Image_Flag::Slice_Spacing_Derived, Thickness_Made = Image_Flag::Thickness_Derived;
    const struct {
        float spacing, thickness;
        float spacing_after, thickness_after;
        Image_Flag made;
    } cases[] = {
        {4, 3, 4, 3, Image_Flag::None},
        {Unset, 3, 3, 3, Spacing_Made},
        {4, Unset, 4, 4, Thickness_Made},
        {Unset, Unset, Unset, Unset, Image_Flag::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spacing << ", " << c.thickness);
        ima_.g1.spacing.z = c.spacing;
        ima_.g1.voxel_size.z = c.thickness;
        const Image_Header ima = Post_Processed(ima_);
        EXPECT_EQ(ima.g1.spacing.z, c.spacing_after);
        EXPECT_EQ(ima.g1.voxel_size.z, c.thickness_after);
        EXPECT_EQ(ima.image_flags & (Spacing_Made | Thickness_Made), c.made);
    }
}

TEST_F(PostProc, A_Negative_Spacing_Turns_Its_Direction_Round) {
    ima_.g1.spacing = {-0.5, 2, Unset, Unset};
    ima_.g1.direction_h = {1, 0, 0};
    ima_.g1.direction_v = {0, 1, 0};
    ima_.g1.org_vect = {{10, 20, 30}};
    ima_.image_flags = Image_Flag::Directions_Given;
    const Image_Header ima = Post_Processed(ima_);
    EXPECT_EQ(ima.g1.spacing.x, 0.5);
    EXPECT_EQ(Vect(2, 3, 0).Transform(ima.g1.orient_matrix), Vect(9, 26, 30));
    EXPECT_EQ(ima.image_flags, Image_Flag::Directions_Given);

    ima_.g1.orient_code = Orient_Code::Sector;
    EXPECT_EQ(Post_Processed(ima_).g1.spacing.x, -0.5);
}

TEST_F(PostProc, Places_Along_The_Normal_Only_Without_A_Position) {
    ima_.scan_type = Scan_Type::Axial;
    ima_.g3.patient_entry = Patient_Entry::Head_First;
    ima_.g4.table_position = 12;
    ima_.g4.slice_location = 34;
    ima_.image_flags = Image_Flag::Directions_Given;
    for (const auto& [from_table, z] : {std::pair{1, 12}, {-1, -12}, {0, 34}}) {
        const Scoped<int8_t> option(Position_From_Table, static_cast<int8_t>(from_table));
        const Image_Header ima = Post_Processed(ima_);
        EXPECT_FALSE(Is_Set(ima.g1.position));  // a distance names no first pixel
        EXPECT_EQ(ima.g1.position_d, z);
        EXPECT_EQ(ima.image_flags, Image_Flag::Position_Derived);
    }

    // A position at zero is one that the file states, whichever point of the image it names.
    for (const Image_Flag flags : {Image_Flag::None, Image_Flag::SLICE_ORG_CENTER_HORIZ}) {
        ima_.g1.position = {0, 0, 0};
        ima_.image_flags = Image_Flag::Directions_Given | flags;
        const Image_Header ima = Post_Processed(ima_);
        EXPECT_FALSE(Has(ima.image_flags, Image_Flag::Position_Derived));
        EXPECT_EQ(ima.g1.position, Vect(0, 0, 0));
        EXPECT_EQ(ima.g1.position_d, 0);
    }
}

TEST_F(PostProc, Settles_The_Bit_Layout) {
    struct Layout {
        int planes, allocated, stored, high_bit;
        bool operator==(const Layout&) const = default;
    };
    const std::tuple<Layout, Layout, Pixel_Type> cases[] = {
        {{1, 0, 0, 0}, {1, 16, 16, 15}, Pixel_Type::Int16},      {{1, 8, 12, 0}, {1, 16, 12, 11}, Pixel_Type::Int16},
        {{1, 16, 12, 16}, {1, 16, 12, 11}, Pixel_Type::Int16},   {{2, 4, 0, 0}, {2, 4, 4, 3}, Pixel_Type::Int8},
        {{3, 24, 24, 23}, {3, 8, 8, 7}, Pixel_Type::RGB_8},      {{4, 16, 0, 0}, {4, 16, 16, 15}, Pixel_Type::RGBA_16},
        {{1, 32, 0, 0}, {1, 32, 32, 31}, Pixel_Type::Float_IBM}, {{1, 24, 0, 0}, {1, 24, 24, 23}, Pixel_Type::None},
    };
    ima_.ima_offset = 512;
    ima_.file_size = 512 + 512 * 256 * 2;
    ima_.g2.pix_signed = true;
    ima_.g2.pix_kind = Pixel_Kind::Float_IBM;
    for (const auto& [given, settled, type] : cases) {
        ima_.g2.pix_plane = given.planes;
        ima_.g2.pix_store = given.allocated;
        ima_.g2.pix_size = given.stored;
        ima_.g2.high_bit = given.high_bit;
        const Image_Group_Pixel g2 = Post_Processed(ima_).g2;
        EXPECT_EQ((Layout{g2.pix_plane, g2.pix_store, g2.pix_size, g2.high_bit}), settled);
        EXPECT_EQ(g2.pix_type, type);
        EXPECT_EQ(g2.pix_fill, given.planes > 2 ? 0 : No_Fill);
    }
    EXPECT_EQ(log_.Text(), "    WARNING: High bit value out or range! (16 /vs/ 0 to 15)\n");
}

TEST_F(PostProc, Converts_Dates_And_Warns_Of_Impossible_Ones) {
    Pelm_Date_Set_Str(ima_.g3.birth_date, "19310204", "yyyymmdd");
    Pelm_Date_Set(ima_.g1.acquisition_date, 2001, 14, 40);
    EXPECT_EQ(Post_Processed(ima_).g3.birth_date.year, 1931);
    EXPECT_THAT(log_.Text(), testing::StartsWith("    WARNING: Aqu. Date: "));
}

TEST_F(PostProc, Finds_JPEG_Companions_Of_Small_DICOM_Files) {
    folder_.Write("a.jp2", "123");
    Image_Header ima = Post_Processed(In_File("a.dcm", 6144, Format_Code::DICOM_File, NEMA_Transfer_Mode::AMICAS));
    EXPECT_EQ(std::tuple(ima.file_data, ima.file_size, ima.ima_offset, ima.g2.storage_kind),
              std::tuple(folder_.Path("a.jp2"), 3, 0, Storage_Kind::JPEG_2000));

    ima = Post_Processed(In_File("a.dcm", 6145, Format_Code::DICOM_File, NEMA_Transfer_Mode::AMICAS));
    EXPECT_EQ(ima.file_data, ima.input);
    EXPECT_EQ(ima.NEMA_transfert, NEMA_Transfer_Mode::No_Quirk);

    for (const char* companion : {"FDSCAN.xil", "SDSCAN.xil"}) {
        folder_.Write(companion, "123");
        ima = Post_Processed(In_File("FDSCAN", 10, Format_Code::DICOM_File, NEMA_Transfer_Mode::Fischer));
        EXPECT_EQ(ima.file_data, folder_.Path(companion));
        EXPECT_EQ(ima.g2.storage_kind, Storage_Kind::JPEG_Lossless);
    }

    ima = In_File("b", 10, Format_Code::DICOM_File, NEMA_Transfer_Mode::AMICAS);
    ima.name.clear();
    EXPECT_FALSE(Image_Header_PostProc(Main_Window, ima));
    EXPECT_THAT(log_.Text(), HasSubstr("Multi-part file format"));
}

TEST_F(PostProc, Finds_The_Image_Part_Of_ISAC_Files) {
    const std::tuple<const char*, const char*, size_t, Storage_Kind> cases[] = {
        {"a.inf", "a.img", 31, Storage_Kind::Format_Own},
        {"b.INF", "b.IMG", 32, Storage_Kind::Plain},
        {"c.h01", "c.i", 1, Storage_Kind::Plain},
    };
    for (const auto& [header, pixels, size, kind] : cases) {
        const std::string path = folder_.Write(pixels, std::string(size, ' '));
        const Image_Header ima = Post_Processed(In_File(header, 4096, Format_Code::DICOM));
        EXPECT_EQ(std::tuple(ima.format, ima.file_data, ima.ima_offset, ima.g2.storage_kind),
                  std::tuple(Format_Code::ISAC, path, 0, kind));
    }
    EXPECT_EQ(Post_Processed(In_File("a.inf", 4097, Format_Code::DICOM)).format, Format_Code::DICOM);
    EXPECT_EQ(Post_Processed(In_File("d.INF", 10, Format_Code::DICOM)).format, Format_Code::DICOM);
    EXPECT_EQ(log_.Text(), "    ERROR: Unable to locate image part! (" + folder_.Path("d.IMG") + ")\n");
}

TEST_F(PostProc, A_Pre_Header_Gives_Offset_And_Frames_But_Cannot_Leave_None) {
    const auto with_frames = [](int frames) {
        Image_Header ima = Plain_Record(File_Builder(Byte_Order::Big, 64).i16(4, 3).i16(16, frames), {4, 4, 2, 1});
        ima.format = Format_Code::NEMA_1;
        ima.NEMA_transfert = NEMA_Transfer_Mode::Big_Endian;
        ima.data_set_offset = 64;
        return ima;
    };
    Image_Header ima = Post_Processed(with_frames(5));
    EXPECT_EQ(std::tuple(ima.z, ima.t, ima.ima_offset), std::tuple(1, 5, 3072));
    EXPECT_EQ(Post_Processed(with_frames(2)).z, 2);

    ima = with_frames(0);
    EXPECT_FALSE(Image_Header_PostProc(Main_Window, ima));
    EXPECT_THAT(log_.Text(), HasSubstr("Invalid image resolution (x:4,y:4,z:1,t:0)"));
}

TEST_F(PostProc, Mends_Vendors_Faults) {
    Image_Header ima = ima_;
    ima.NEMA_transfert = NEMA_Transfer_Mode::LIBIDO;
    EXPECT_EQ(Post_Processed(ima).x, 256);
    ima.NEMA_transfert = NEMA_Transfer_Mode::GE_Private;
    EXPECT_EQ(Post_Processed(ima).image_flags,  // nor does it state directions or a position
              Image_Flag::Orientation_Defaulted | Image_Flag::Position_Derived);

    ima.format = Format_Code::NEMA_1;
    ima.g4.manufacturer = "TOSHIBA_MEC";
    ima.scan_type = Scan_Type::Axial;
    ima.image_flags = Image_Flag::Negate_Y;
    EXPECT_TRUE(Has(Post_Processed(ima).image_flags, Image_Flag::Negate_Z));
    ima.image_flags |= Image_Flag::Negate_X;
    EXPECT_FALSE(Has(Post_Processed(ima).image_flags, Image_Flag::Negate_Z));

    ima.format = Format_Code::Toshiba_NM;
    ima.g2.pix_store = ima.g2.pix_size = ima.g2.high_bit = 32;
    EXPECT_EQ(Post_Processed(ima).g2.pix_type, Pixel_Type::Float);

    ima.format = Format_Code::SPI;
    ima.g4.manufacturer = "SIEMENS";
    ima.image_flags = Image_Flag::SLICE_ORG_RIGHT | Image_Flag::Mirror_Rows;
    for (const auto& [h, v, type, flags] :
         {std::array{3, 5, 18, 0x202050}, {2, 5, 20, 0x202050}, {1, 4, 1, 0x202030}}) {
        ima.g1.slice_org_horiz = static_cast<Direction_Code>(h);
        ima.g1.slice_org_vert = static_cast<Direction_Code>(v);
        const Image_Header mended = Post_Processed(ima);
        EXPECT_EQ(To_Number(mended.scan_type), type);
        EXPECT_EQ(static_cast<int>(mended.image_flags), flags);
    }
}

TEST_F(PostProc, Gives_Nuclear_Medicine_Its_Series_Type_And_Vectors) {
    ima_.modality = Modality::NM;
    ima_.z = 2;
    Image_NM_Info nm = Post_Processed(ima_).g4.nm;
    EXPECT_EQ(nm.image_type_3, "RECON TOMO");
    EXPECT_THAT(nm.slice_vector, ElementsAre(1, 2));

    ima_.t = 3;
    ima_.g1.temporal_positions = 3;
    ima_.g1.frame_time_vector = {10, 30, 51};
    nm = Post_Processed(ima_).g4.nm;
    EXPECT_EQ(nm.image_type_3, "DYNAMIC");
    EXPECT_THAT(nm.time_slice_vector, ElementsAre(1, 2, 3, 1, 1, 1));
    EXPECT_THAT(nm.nb_frame_in_phases, ElementsAre(3, 3));
    EXPECT_THAT(nm.frame_duration, ElementsAre(20, 0));

    ima_.z = ima_.t = 65535;
    EXPECT_LE(Post_Processed(ima_).g4.nm.phase_vector.size(), 65535U);
}

}  // namespace
}  // namespace pelm::test
