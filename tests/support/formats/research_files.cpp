#include "support/formats/research_files.h"

namespace pelm::test {
namespace {

constexpr size_t End = File_Builder::End;

File_Builder Text(std::string_view start, std::string_view more, std::string_view end) {
    return File_Builder().text(End, start).text(End, more).text(End, end);
}

}  // namespace

File_Builder Two_Slices(Byte_Order order) {
    return File_Builder(order).words(0, {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6});
}

File_Set Raw_Files(std::string_view more, const File_Builder& pixels) {
    const auto header =
        Text("MAGIC:RAW_DATA\r\nfile_name:data\\head.bin pixel_sign:1 z:2\nx:3, y:2;", "pixel_size:16\n", more);
    return {{{"head.txt", header}, {"data/head.bin", pixels}}};
}

File_Set Interfile_Files(std::string_view more, const File_Builder& pixels) {
    const auto header = Text(
        "!INTERFILE :=\r\n!imaging modality := nucmed\n!name of data file := scan.i33\n"
        "imagedata byte order := LITTLEENDIAN\n!number format := signed integer\n!number of bytes per pixel := 2\n"
        "!total number of images := 2\n!matrix size [1] := 3\n!matrix size [2] := 2\n",
        more, "\n!END OF INTERFILE :=\nmatrix size [1] := 99\n");
    return {{{"scan.h33", header}, {"scan.i33", pixels}}};
}

File_Set NRRD_File(std::string_view more, const File_Builder& pixels) {
    auto file = Text("NRRD0004\n# a comment\ntype: Short\ndimension: 3\nsizes: 3 2 2\nencoding: raw\n", more, "\n");
    return {{{"scan12b.nrrd", file.raw(End, pixels.content())}}};
}

File_Set Materialise_File(std::string_view more, const File_Builder& pixels) {
    auto file = Text("MATERIALISE_IMAGE_FILE\nX_SIZE: 3\nY_SIZE\t2\nZ_SIZE 2\nPIXEL_TYPE: S\r\nHEADER_SIZE: 300\n",
                     more, "HEADER_END\n");
    return {{{"slice.001", file.raw(300, pixels.content())}}};
}

File_Set IGB_File(std::string_view more, const File_Builder& pixels) {
    auto file = Text("x:3 y:2 Z:2 type:SHORT systeme:big_endian unites_x:mm unites_y:mm unites_z:mm\n", more, "\f");
    return {{{"brain_0042.igb", file.raw(End, pixels.content())}}};
}

File_Set Raw_In_Header_File(std::string_view offset) {
    File_Builder file;
    file.text(0, "RAW_DATA\nx:3 y:2 pixel_size:16 ").text(End, offset).text(End, "\f").raw(80, Two_Slices().content());
    return {{{"head.raw", file}}};
}

File_Set SMIS_File(std::string_view parameters, int image_code, const File_Builder& pixels) {
    constexpr size_t Bytes_By_Code[] = {1, 1, 2, 2, 4, 4, 8};
    File_Builder file;
    file.i32(0, 17).i32(4, 17).i32(8, 1).i16(18, image_code).f32(48, 2).f32(52, 10).u8(109, 12).text(256, "A knee");
    file.raw(512, pixels.content()).resize(512 + 17 * 17 * Bytes_By_Code[image_code] + 120).text(End, parameters);
    return {{{"knee.sur", file}}};
}

File_Set TAR_File() {
    return {
        {{"all.tar", File_Builder(Byte_Order::Little, 1024).text(0, "\xE9").text(148, "001234").text(257, "ustar  ")}}};
}

namespace {

constexpr std::string_view Parameters =
    ":OBSERVE_FREQUENCY \"1H\", 638600000\r\n:IM_ORIENTATION 0 0 900\r\n:IM_FOV 34 34 5\r\n:END\r\n"
    ":EX_POSN \"Ft/Prn\"\r\n:SC_DURN 0:05:30\r\n:IM_PPROC MIP\r\n";

const Seed Seeds[] = {
    {"raw", [] { return Raw_Files("inc_h:0.5 patient_name:\"DOE JANE\" # note"); }},
    {"raw_float", [] { return Raw_Files("z:1 pixel_size:32 pixel_config:1 float_scale:2"); }, Seed::Kind::Unchecked},
    {"raw_planar_colour",
     [] { return Raw_Files("z:1 pixel_store:8 pixel_size:8 pixel_plane:3 pixel_config:1 image_offset:6"); },
     Seed::Kind::Unchecked},
    {"interfile", [] { return Interfile_Files("number of energy windows := 1\nenergy window [1] := Tc"); }},
    {"interfile_dynamic",
     [] {
         return Interfile_Files(
             "number of images this frame group := 1\npause between images (sec) := 1\n"
             "number of frame groups := 2\nframe group number := 2");
     }},
    {"raw_in_header_file",
     [] {
         File_Builder file;
         file.text(0, "RAW_DATA\nx:3 y:2 pixel_size:16 file_offset:80\f").raw(80, Two_Slices().content());
         return File_Set{{{"head.raw", file}}};
     }},
    {"interfile_foreign_name", [] { return Interfile_Files("name of data file := C:\\SCANS\\scan.i33"); }},
    {"nrrd", [] { return NRRD_File("spacings: 1 1 2\nspace origin: (1,2,3)\n"); }},
    {"nrrd_kinds", [] { return NRRD_File("kinds: domain space time\n"); }},
    {"materialise_from_start", [] { return Materialise_File("HEADER_SIZE: 0\n"); }, Seed::Kind::Unchecked},
    {"nrrd_big_float", [] { return NRRD_File("type: float\nendian: big\nsizes: 3 2 1\n"); }},
    {"materialise", [] { return Materialise_File("PIXEL_SIZE: 0.45\n"); }},
    {"igb", [] { return IGB_File("# Patient Name  : DOE JANE\n"); }},
    {"igb_colour_positions", [] { return IGB_File("y:1 z:1 type:rgba vect_z:1 sup:1"); }},
    {"smis", [] { return SMIS_File(Parameters); }, Seed::Kind::Unchecked},
    {"smis_double", [] { return SMIS_File("", 6); }},
    {"tar", TAR_File, Seed::Kind::No_Image},
    // Pixel offsets that point into the header.
    {"raw_offset_in_header", [] { return Raw_In_Header_File("file_offset:3"); }, Seed::Kind::Refused},
    {"materialise_offset_in_header", [] { return Materialise_File("HEADER_SIZE: 10\n"); }, Seed::Kind::Refused},
    {"nrrd_data_file_then_comment", [] { return NRRD_File("data file: scan.raw\n# the pixels are there\n"); },
     Seed::Kind::Refused},
};

}  // namespace
}  // namespace pelm::test
