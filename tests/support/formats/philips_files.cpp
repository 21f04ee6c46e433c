#include "support/formats/philips_files.h"

namespace pelm::test {
namespace {

using namespace std::string_view_literals;

constexpr auto Big = Byte_Order::Big;
constexpr size_t End = File_Builder::End;

File_Builder HDL1_Header(int x, int y) {
    return File_Builder(Big, 1024)
        .text(0, "HDL1")
        .words(66, {x, y})
        .text(108, "IC")
        .text(120, " ")
        .text(128, " General            DOE^JANE                  123456789")
        .text(184, "  12 F600229950314102030")
        .text(214, " 2.5")
        .text(232, "   125")  // slice position
        .text(270, "L HFS first")
        .words(416, {1000, 500, 2000, 32, -64})  // pixel size, magnification and its centre
        .words(1020, {40, 400});
}

}  // namespace

File_Set Philips_File(const File_Builder& file) { return {{{"image", file}}}; }

File_Builder HDL1_CT_Header(int x, int y, std::string_view compression) {
    return HDL1_Header(x, y)
        .text(112, " ")
        .text(120, compression)
        .text(122, "LX01")
        .text(218, "1.5s  120 200")
        .text(238, "   205");  // table height
}

File_Builder HDL1_MR_Header(int x, int y) {
    return HDL1_Header(x, y)
        .text(110, "SRA")
        .text(122, "ARS2")
        .text(218, "2000   90")
        .text(268, "S ")
        .text(406, "37")
        .i16(850, 30);
}

File_Builder HDL1_Compack_File() {
    return HDL1_CT_Header(4, 3, "1")
        .words(End, {0, 1, 4, 100})  // row, column, count + 1, start value
        .raw(End, {0xFD, 0x80, 0x01, 0x00, 0x80, 0x20, 0x00})
        .words(End, {1, 0, 5, -1000})
        .raw(End, {0, 0, 0, 0})
        .words(End, {2, 2, 4, 7})  // one pixel more than the image has
        .raw(End, {1, 1, 1});
}

File_Builder HDL1_Pack_File(int y) {
    File_Builder file = HDL1_CT_Header(320, y, "1");
    std::vector<int> values(81000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int>(i % 10000);
    return file.words(End, values);
}

File_Builder MRH1_File(const std::vector<uint8_t>& deltas) {
    File_Builder file;
    file.text(0, "MRH1").i32(4, 100).text(108, "IMG1").i32(112, 2048 + std::ssize(deltas)).resize(116 + 2048);
    return file.raw(End, deltas).text(End, "EOF1").i32(End, 0);
}

File_Builder QLAB_File(std::string_view keys, std::string_view rest) {
    return File_Builder().text(0, "# AVS field file" + std::string(64, '-') + "\r\n").text(End, keys).text(End, rest);
}

void JUSTFF_Add(File_Builder& file, int tag, int type, std::string_view value) {
    file.i16(End, tag).u8(End, type).i32(End, std::ssize(value)).text(End, value);
}

void JUSTFF_Add_Float(File_Builder& file, int tag, double value) {
    file.i16(End, tag).u8(End, 4).i32(End, 4).f32(End, value);
}

File_Builder JUSTFF_Fields(bool placed) {
    File_Builder file = File_Builder(Big, 9).text(0, "JUSTFF");
    JUSTFF_Add(file, 1, 5, "DOE^JANE");
    JUSTFF_Add(file, 5, 5, "045Y");
    JUSTFF_Add(file, 600, 6, "a block to pass over");
    JUSTFF_Add(file, 104, 1, "\1");
    JUSTFF_Add(file, 105, 2, "\0\3"sv);
    JUSTFF_Add(file, 106, 3, "\0\0\0\2"sv);
    JUSTFF_Add(file, 112, 7, "19950314");
    JUSTFF_Add(file, 113, 8, "102005.25");
    for (const auto& [tag, value] : {std::pair{205, 6}, {206, 2}, {207, 10}, {208, -20}, {404, 30}}) {
        if (placed || tag < 207) JUSTFF_Add_Float(file, tag, value);
    }
    return file;
}

File_Builder JUSTFF_With_Pixels(File_Builder fields) {
    return fields.i16(End, 601).u8(End, 6).i32(End, -1).words(End, {1, 2, 3, 4, 5, 1000});
}

namespace {

const Seed Seeds[] = {
    {"hdl1_ct",
     [] {
         return Philips_File(HDL1_CT_Header(2, 2).words(End, {1, 2, 3, -4}));
     }},
    {"hdl1_mr",
     [] {
         return Philips_File(HDL1_MR_Header(2, 2).words(End, {1, 2, 3, 4}));
     }},
    {"hdl1_compack", [] { return Philips_File(HDL1_Compack_File()); }, Seed::Kind::Unchecked},
    {"hdl1_pack", [] { return Philips_File(HDL1_Pack_File(4)); }, Seed::Kind::Unchecked},
    {"hdl1_pilot", [] { return Philips_File(HDL1_CT_Header(2, 2, "5").resize(1024 + 2 * 478 * 431)); }},
    {"mrh1",
     [] {
         return Philips_File(MRH1_File({0x05, 0x7F, 0x40}));
     }},
    {"qlab", [] { return Philips_File(QLAB_File("dim1=2 dim2=2 dim3=2\ndata=byte\n", "\f\f12345678")); }},
    {"justff", [] { return Philips_File(JUSTFF_With_Pixels(JUSTFF_Fields())); }},
};

}  // namespace
}  // namespace pelm::test
