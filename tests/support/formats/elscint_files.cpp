#include "support/formats/elscint_files.h"

namespace pelm::test {

File_Builder Elscint_Plain() {
    return File_Builder()
        .raw(0, {0xCE, 0xFA})
        .text(4, "DOE JANE")
        .text(24, " ID-123456789")
        .words(38, {40000, 7})  // study, image
        .raw(160, {0x41, 0x53, 'F'})
        .i32(180, 800000000)
        .words(192, {1000, 200, 0, 0, 50})  // table position and height, tilt, swivel, thickness
        .words(216, {80, 120, 100, 250})    // bed increment, kV, mA, mAs
        .i32(300, 1)
        .u8(348, 0x83)
        .words(370, {4, 2, 128})  // columns, rows, pixel size
        .words(384, {300, 500})   // centre
        .words(398, {1040, 350})  // window
        .words(3072, {1, 2, 3, 4, 5, 6, 7, 8});
}

File_Builder Elscint_Coded(int columns, const std::vector<std::vector<uint8_t>>& rows) {
    File_Builder file = Elscint_Plain().resize(3072).words(370, {columns, static_cast<int>(rows.size())}).i16(376, 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        file.i16(1024 + 2 * i, static_cast<int>(rows[i].size() / 2)).raw(File_Builder::End, rows[i]);
    }
    return file;
}

File_Builder Esteen_VFF(std::string_view lines) {
    return File_Builder(Byte_Order::Big)
        .text(0, "ncaarank=2;\ntype=raster;\nformat=base;\nbands=1;\nsize=2 2;\nbits=16;\nmax_pixel=260;\n")
        .text(File_Builder::End, std::string(lines) + "\f ")
        .words(File_Builder::End, {1, 2, 3, 260});
}

File_Set Esteen_Files() {
    return {{
        {"scan_1234/sl7_ec2_disp",
         "dl1 = 0\r\ndl2 = 100\r\ndef_window = 300\r\ndef_level = 0\r\n# the rest is for the console\r\ninvert = "
         "0\r\n"},
        {"scan_1234/m1log.txt",
         "patient_id = \"DOE^JOHN\"\nsex = \"M\"\nbdate = \"24/12/1960\"\nshoe = 9\na = b = 1\n"},
        {"scan_1234/scan.pv", "repetition_time (ms) = [0] 500 (TR)\npatient_position = prone\nread_fov = 200\n"},
        {"scan_1234/scan.acq", "patient_orientation = feet_first; coil_name = head; slice_thickness = 5"},
        {"scan_1234/sl7_ec2.rot", "t11 = 0\nt12 = -1\nt21 = 1\nt33 = -1\no14 = 10\no24 = 20\no34 = 30\n"},
        {"scan_1234/sl7_ec2.vff", Esteen_VFF("scale_factor=4;\n")},
    }};
}

namespace {

const Seed Seeds[] = {
    {"elscint_plain",
     [] {
         return File_Set{{{"slice", Elscint_Plain()}}};
     }},
    {"elscint_coded",
     [] {
         const std::vector<uint8_t> row = {1, 0, 100, 0, 3, 0, 0x80, 0x3F, 0, 0x05, 9, 0};
         return File_Set{{{"slice", Elscint_Coded(6, {row, {}, row})}}};
     }},
    {"elscint_esteen", Esteen_Files},
};

}  // namespace
}  // namespace pelm::test
