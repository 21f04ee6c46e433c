#include "support/formats/siemens_files.h"

#include <algorithm>

namespace pelm::test {
namespace {

constexpr auto Big = Byte_Order::Big;
constexpr auto Little = Byte_Order::Little;
constexpr size_t End = File_Builder::End;
const std::vector<int> Six = {1, 2, 3, 4, 5, 6};

File_Builder ECAT_Matrix(int number, int data_type) {
    File_Builder matrix(Big, 512);
    matrix.words(0, {data_type, 3, 3, 2, 1});
    matrix.f32(10, 0.5).f32(14, 1.5).f32(18, 2.5);     // offsets: z, x, y
    matrix.f32(34, 0.25).f32(38, 0.5).f32(42, 0.375);  // pixel size
    matrix.i32(46, 1500).f32(80, 1.25).text(122, " brain ");
    matrix.order(data_type == 2 || data_type == 3 ? Little : Big);
    for (int value : Six) {
        value += 10 * number;
        switch (data_type) {
            case 1: matrix.u8(End, value); break;
            case 2:
            case 6: matrix.i16(End, value); break;
            case 4: matrix.f32_vax(End, value); break;
            case 5: matrix.f32(End, value); break;
            default: matrix.i32(End, value);
        }
    }
    return matrix.resize(1024);
}

}  // namespace

File_Builder ECAT_File(int matrices, int data_type) {
    File_Builder file(Big, 512);
    file.text(0, "MATRIX72v").i16(50, 7).i32(62, 1'000'000'000).text(66, "F-18").f32(134, 50);
    file.text(166, "P42").text(182, "DOE^JANE").u8(214, 1).i16(328, 3).i16(330, 3);
    file.i16(354, matrices).f32(360, 12.5).i16(430, 350).i16(432, 650).f32(458, 2);
    for (int done = 0; done < matrices;) {
        const size_t directory = file.size();
        const int used = std::min(matrices - done, 31);
        file.resize(directory + 512).i32(directory + 12, used);
        for (int i = 0; i < used; ++i) {
            file.i32(directory + 20 + 16 * i, file.size() / 512 + 1).raw(End, ECAT_Matrix(done++, data_type).content());
        }
        file.i32(directory + 4, done < matrices ? file.size() / 512 + 1 : 2);
    }
    return file;
}

File_Builder Vision_File(std::string_view model) {
    File_Builder file(Big, 6144);
    for (const size_t date : {0, 12, 24, 808}) file.i32(date, 1996).i32(date + 4, 7).i32(date + 8, 4);
    file.text(96, "SIEMENS")
        .text(280, " ")
        .text(281, model)
        .text(768, "DOE^JANE")
        .text(795, "P42")
        .text(851, " 45Y")
        .text(5517, "F");
    file.f64(1544, 5).f64(1560, 600).f64(1568, 14).f64(1592, 63.5).i32(2864, 256);
    file.f64(3744, 6).f64(3752, 8).f64(5000, 2).f64(5008, 4);  // field of view, spacing
    file.f64(3768, 10).f64(3776, 20).f64(3784, 30);            // centre
    file.f64(3808, -1).f64(3832, 1).f64(3864, -1);             // normal, row, column
    file.text(5546, "  7").text(5640, "kV 137").text(5752, "2").text(5944, "3");
    return file.words(End, Six);
}

File_Builder NUMARIS_1_File() {
    File_Builder file(Big, 4096);
    file.words(0, {4, 2, 512}).words(20, {1, 0, 2, 0, 4, 0, 8, 0});
    file.words(640 + 10, {3, 2}).i16(640 + 24, 4094).words(640 + 258, {1, 3});
    file.i16(1024 + 222, 2).i16(1024 + 228, 3).f32_vax(1024 + 472, 2.5);
    file.f32_vax(1024 + 772, 5).f32_vax(1024 + 776, 1).f32_vax(1024 + 784, 90).f32_vax(1024 + 1020, 70);
    file.text(2048 + 40, "DOE^JANE").text(2048 + 80, "P42").text(2048 + 120, "12-JAN-88   ");
    return file.order(Little).words(End, Six).order(Big);
}

File_Builder NUMARIS_2_File(int record_size) {
    File_Builder file(Little, 6144);
    file.words(0, {10, 2, record_size});
    const std::pair<int, int> entries[] = {{0, 512}, {9, 1024}, {10, 2048}, {1, 3072}, {2, 4096}, {3, 6144}};
    for (const auto& [entry, offset] : entries) file.i16(8 + 4 * entry, 5 + offset / record_size);
    file.text(1024, "DOE^JANE").text(1024 + 28, "P42").text(1024 + 40, "1950-07-04").text(1024 + 52, "F");
    file.words(2048 + 138, {3, 2}).i16(2048 + 148, 4094).words(2048 + 196, {-1, 4});
    file.i32(3072 + 40, 41).i32(3072 + 44, 200).f32_vax(3072 + 268, 600).i32(3072 + 760, 6);
    file.f32_vax(3072 + 368, 30).f32_vax(3072 + 372, 20).f32_vax(3072 + 376, 10);
    file.f32_vax(3072 + 400, 6).f32_vax(3072 + 1020, 500);
    file.text(4096 + 2, "Lab [0m1").text(4096 + 411, "MAGNETOM");
    return file.words(End, Six);
}

File_Builder Somatom_Plus_File(int matrix) {
    File_Builder file(Little, 4096 + 2 * matrix * matrix);
    file.f32_vax(0x270, 2).text(664, "SOMATOM PLUS").text(0x354, "12-JAN-1992").i32(0x430, 137);
    file.i32(0x504, 1).i32(0x508, -1).i32(0x530, 192).f32_vax(0x534, 1.5).i32(0x608, 100).i32(0x618, 9);
    file.text(0xC00, "SOMATOM PLUS").text(0xC60, "DOE^JANE").text(0xC78, "P42");
    file.text(0xCD9, "CE  7").text(0xCE5, "-3").text(0xCFD, "RIGHT").text(0xD07, "ANTERIOR");
    return file.words(4096, Six);
}

File_Builder Somatom_Plus_4_File() {
    File_Builder file(Big, 8192);
    file.text(0, "SIEMENS DATA SET").text(157, " St  Mary ").text(426, "19970304101530");
    file.text(1024, "DOE^JANE").text(1051, "P42").f64(1800, 5).f64(4112, 10).f64(4120, 20).f64(4128, 30);
    file.f64(4992, 6).f64(5000, 8).text(5152, "A").text(5156, "L").i32(5340, 3).i32(5344, 2);
    return file.words(End, Six);
}

File_Builder Somatom_DR_File(bool compressed) {
    File_Builder file(Little, 2048);
    file.i16(2, 312).text(66, compressed ? "B2" : "B0").i16(72, 3).i16(132, 6).words(144, {40, 150}).raw(238, {1, 2});
    file.text(512, "SOMATOM").text(512 + 40, "DOE^JANE").text(512 + 97, "FR").text(512 + 204, "17");
    file.text(512 + 236, "L").text(512 + 276, "E");
    if (!compressed) return file.words(End, {1, 2, 3, 4, 5, 6, 7, 8, 9});

    // A whole row, an empty one, and the middle of the last. The codes are 64, E3 77 05, FE and E0 00 E2, in pairs.
    return file.words(End, {0, 0, 2, 2, 1, 1}).raw(End, {0xE3, 0x64, 0x05, 0x77, 0xE0, 0xFE, 0xE2, 0x00});
}

File_Builder Somatom_DR_On_Tape(const File_Builder& file) {
    return File_Builder(Little, 2048).text(0, "PTB0001").text(44, "11712-JAN-8810:20:30").raw(End, file.content());
}

File_Builder RDA_File(std::string_view lines) {
    return File_Builder()
        .text(0, ">>> Begin of header <<<\r\nPatientName: DOE^JANE\r\nPatientID: P42\r\nVectorSize: 2\r\n")
        .text(End, lines)
        .text(End, ">>> End of header <<<\r\n")
        .f64(End, 1.5)
        .f64(End, -2.5)
        .f64(End, 3.5)
        .f64(End, -4.5);
}

File_Builder SPF_File(std::string_view lines) {
    return File_Builder()
        .text(0, "3DVolume {\r\n lastName \"DOE\"\r\n ID \"P42\"\n birthMonth 7\n firstName   JANE\n birthYear 1950\n")
        .text(End, "birthDay 4\nvolumeWidth 3\nvolumeHeight 2\nvolumeDepth 2\nvoxelWidth 2\nvoxelHeight 4\n")
        .text(End, "data 0x800\n")
        .text(End, lines)
        .text(End, "}\n")
        .raw(0x800, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

DICOM_Builder With_Native_Header(std::string_view station, const File_Builder& header) {
    return DICOM_Image(3, 2)
        .text(0x00081010, VR::SH, station)
        .text(0x70030010, VR::LO, "SIEMENS MED")
        .raw(0x70031010, VR::OB, header.content())
        .pixel_words(Six);
}

namespace {

template <int Data_Type>
File_Set ECAT() {
    return Siemens_Files(ECAT_File(2, Data_Type));
}

const Seed Seeds[] = {
    {"siemens_ecat_8", ECAT<1>},
    {"siemens_ecat_16_little", ECAT<2>},
    {"siemens_ecat_32_little", ECAT<3>},
    {"siemens_ecat_vax", ECAT<4>},
    {"siemens_ecat_float", ECAT<5>},
    {"siemens_ecat_16_big", ECAT<6>},
    {"siemens_ecat_32_big", ECAT<7>},
    {"siemens_vision", [] { return Siemens_Files(Vision_File()); }},
    {"siemens_somatom_ar", [] { return Siemens_Files(Vision_File("SOMATOM AR")); }},
    {"siemens_numaris_1", [] { return Siemens_Files(NUMARIS_1_File(), Format_Code::Siemens_NUMARIS_1); }},
    {"siemens_numaris_2", [] { return Siemens_Files(NUMARIS_2_File(), Format_Code::Siemens_NUMARIS_2); }},
    {"siemens_somatom_plus", [] { return Siemens_Files(Somatom_Plus_File()); }},
    {"siemens_somatom_plus_in_dicom",
     [] { return Siemens_Files(With_Native_Header("SOMATOM HIQ", Somatom_Plus_File().resize(0xD1C)).File()); }},
    {"siemens_numaris_2_in_dicom",
     [] { return Siemens_Files(With_Native_Header("MAGNETOM", NUMARIS_2_File().i16(0, -1).resize(5632)).File()); }},
    {"siemens_somatom_plus_4", [] { return Siemens_Files(Somatom_Plus_4_File()); }},
    {"siemens_somatom_dr", [] { return Siemens_Files(Somatom_DR_File(false)); }},
    {"siemens_somatom_dr_tape_delta", [] { return Siemens_Files(Somatom_DR_On_Tape(Somatom_DR_File(true))); }},
    {"siemens_rda", [] { return Siemens_Files(RDA_File()); }, Seed::Kind::No_Image},
    {"siemens_spf", [] { return Siemens_Files(SPF_File()); }},
};

}  // namespace
}  // namespace pelm::test
