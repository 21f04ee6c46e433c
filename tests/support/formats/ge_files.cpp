#include "support/formats/ge_files.h"

#include "foundation/format.h"

namespace pelm::test {

constexpr auto Big = Byte_Order::Big;

File_Builder PACE_File() {
    constexpr size_t I = PACE_Image;
    return File_Builder(Big, 2048)
        .text(0, std::string(I + 348, ' '))
        .text(I + 576, std::string(448, ' '))
        .text(0, "!STD")
        .raw(6, {1, 7})
        .text(16, "1994/03/0510:20:30.500")
        .text(38, " ID-7")
        .text(54, "DOE JANE")
        .text(80, "45;12 70    F")
        .text(96, "YMS")
        .text(134, "1949/02/21General")
        .text(256, "Head")
        .text(I, "!IMG")
        .text(I + 10, "  471112A5 5")  // study, series, acquisition and image numbers
        .text(I + 32, "1994/03/0510:25:00.000")
        .text(I + 64, "HFS HEAD    A R AX  ")
        .f32(I + 84, 30)  // slice position
        .f32(I + 88, 4)
        .f32(I + 92, 0)
        .text(I + 108, "25.0 5.0")  // scan FOV, thickness
        .text(I + 150, "AX  ")
        .text(I + 160, "+C  10:21:15")
        .f32(I + 192, 120)
        .text(I + 224, " 1500 130   195 120 CW")
        .f32(I + 360, 1)  // directions
        .f32(I + 376, 1)
        .f32(I + 392, 2)  // reconstruction centre
        .f32(I + 396, 3)
        .text(I + 400, "20.0")
        .words(I + 416, {4, 2})
        .words(I + 424, {40, 400, 0x20})
        .words(1536, {1, 2, 3, 4, 5, 6, 7, -8});
}

File_Builder PACE_Compressed(std::initializer_list<uint8_t> code) {
    return PACE_File().i16(PACE_Image + 428, 0).i32(PACE_Image + 538, std::ssize(code)).raw(1536, code);
}

File_Builder Sytec_File() {
    return File_Builder(Big)
        .text(7, "Sytec")
        .text(204, " ID-7 ")
        .text(217, "DOE JANE")
        .i32(328, 763905600)  // noon, 17 March 1994
        .i16(1124, 1)
        .i32(1172, 763905660)
        .words(2192, {11, 2, 3})
        .i32(2204, 763905720)
        .f32(2212, 5)
        .words(2216, {3, 2})
        .f32(2228, 1.5)  // extent
        .f32(2232, 1.5)
        .f32(2236, 0.5)  // pixel size
        .f32(2240, 0.75)
        .f32(2320, 1)  // centre
        .f32(2324, 2)
        .f32(2328, 30)
        .f32(2344, 10)  // corners
        .f32(2372, -10)
        .i32(2408, 120)
        .i32(3256, 16)
        .words(5820, {1, 2, 3, 4, 5, -6});
}

File_Builder CT9800_File(int size, const std::vector<int>& half_widths, std::initializer_list<uint8_t> code) {
    constexpr size_t I = CT9800_Image;
    return File_Builder(Big)
        .text(0, "9800")
        .words(66, {256, 512, 769, 0, 1024, 1280})  // an odd word is rounded down
        .words(512 + 12, {3, 17, 86, 10, 20, 30})
        .text(CT9800_Exam + 22, "ID-7")
        .text(CT9800_Exam + 34, "DOE JANE")
        .words(CT9800_Exam + 244, {3, 17, 86, 10, 20, 30})
        .i16(I + 26, 2)
        .words(I + 92, {3, 4, 1, 1, 2})  // scan, image, field of view, head first, supine
        .f32_ibm(I + 176, 5)
        .f32_ibm(I + 192, -30)
        .i16(I + 246, size)
        .f32_ibm(I + 286, 100)
        .f32_ibm(I + 290, 100)
        .words(I + 330, {3, 17, 86, 10, 25, 0})
        .i16(I + 348, half_widths.empty() ? 2 : 3)
        .f32_ibm(I + 430, 100.0 / size)
        .i16(I + 434, 1)
        .words(CT9800_Map, half_widths)
        .raw(2560, code);
}

std::string GEMS_PET_Start() {
    return "GEMS PET\n2\n3\n\n5\n6\n7\n8\n"
           "patient|patient_name||patient_identifier|sex\n"
           "exam|exam_id|exam_datetime|patient_ht\n"
           "scan|scan_fov|landmark_name|scan_datetime\n"
           "imageset|image_set_id|patient_row_cos_l|patient_row_cos_p|patient_row_cos_s|patient_col_cos_l|"
           "patient_col_cos_p|patient_col_cos_s\n"
           "frame|frame_id|slice_count|table_height\n"
           "image|frame_id|slice_number|image_pixels|image_array_width|image_array_height|image_depth|pixel_width|"
           "pixel_height|patient_s|scale_factor\n"
           "curve|points\n"
           "\n"
           "patient|DOE^JANE|unnamed|ID-7|1|surplus\n"
           "Patient|OTHER\n"
           "exam|1.2.34|1999-03-17 10:20:30|175|\n"
           "scan|55|orbital-m|1999-03-18\n"
           "imageset|1.2.7|1|0|0|0|1|0\n"
           "frame|F1|2|90\n"
           "frame|F2|1|95\n";
}

std::string GEMS_PET_Slice(const std::string& frame, int slice, int pixel) {
    const auto pixels = File_Builder(Big).words(0, {pixel, -pixel});
    return String_Format("image|%s|%d|blob%d|2|1|16|2.5|4|%d|0.5\nblob%d\n4\nbinary\n", frame.c_str(), slice, pixel,
                         pixel, pixel) +
           std::string(pixels.bytes().chars()) + "\n";
}

File_Builder Lunar_File(int records) {
    File_Builder file(Byte_Order::Little, 96);
    file.i16(2, 16).u8(12, 2).words(16, {0xA1, 6}).text(20, "scan_1");
    for (int code = 1; code <= records; ++code) file.words(file.size(), {code, 2}).text(file.size(), "ok");
    return file.words(file.size(), {0, 0});
}

namespace {

const Seed Seeds[] = {
    {"ge_pace_plain", [] { return GE_File(PACE_File()); }},
    {"ge_pace_mr", [] { return GE_File(PACE_File().u8(6, 2)); }},
    {"ge_pace_compressed",
     [] {
         return GE_File(PACE_Compressed({0, 10, 0x80, 2, 0x81, 4, 0xFE, 0x80, 1, 0}));
     }},
    {"ge_sytec", [] { return GE_File(Sytec_File()); }},
    {"ge_ct9800",
     [] {
         return GE_File(CT9800_File(2, {}, {0x03, 0xE8, 0x85, 0xFF, 0x00, 0x07}));
     }},
    {"ge_ct9800_mapped",
     [] {
         return GE_File(CT9800_File(4, {0, 1, 2, 0}, {0x00, 9, 0x81, 0x81, 0x81, 0xFF, 0x80}));
     }},
    {"ge_gems_pet", [] { return GE_File(GEMS_PET_Start() + GEMS_PET_Slice("F1", 2, 3) + GEMS_PET_Slice("F2", 1, 4)); }},
    {"ge_lunar", [] { return GE_File(Lunar_File(2)); }, Seed::Kind::No_Image},
    // Image data in the global header, and at the directory.
    {"ge_ct9800_data_in_header",
     [] {
         return GE_File(CT9800_File(2, {}, {0x03, 0xE8, 0x85, 0xFF, 0x00, 0x07}).i16(CT9800_Data_Position_At, 256));
     },
     Seed::Kind::Refused},
    {"ge_ct9800_data_at_start",
     [] {
         return GE_File(CT9800_File(2, {}, {0x03, 0xE8, 0x85, 0xFF, 0x00, 0x07}).i16(CT9800_Data_Position_At, 0));
     },
     Seed::Kind::Refused},
};

}  // namespace
}  // namespace pelm::test
