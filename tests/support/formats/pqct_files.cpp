#include "support/formats/pqct_files.h"

namespace pelm::test {
namespace {

constexpr size_t End = File_Builder::End;

File_Builder Records(size_t at) {
    File_Builder file;
    file.i32(0, 5).i32(4, 1609);
    file.i32(at, 1069)
        .f64(at + 4, 0.5)
        .f64(at + 24, 10)
        .f64(at + 32, 2)
        .u8(at + 1042, 11)
        .text(at + 1043, "XCT3000.TYP?");
    file.f32(at + 1060, 58).u8(at + 1064, 4).u8(at + 1065, 3);
    at += 1069;
    file.i32(at, 520).i16(at + 4, 2).i32(at + 10, 4711).i32(at + 14, 19500305).u8(at + 22, 3).text(at + 23, "ROE");
    return file.resize(at + 520);
}

}  // namespace

File_Builder PQCT_Image() { return Records(8).i32(End, 12).words(End, {0, 0, 3, 2}).words(End, {1, 2, 3, 4, 5, 6}); }

File_Builder PQCT_Mosaic(int strips, size_t payload) {
    File_Builder file = Records(16).i32(12, strips);
    const size_t table = file.size();
    file.resize(table + size_t{4} * strips);
    for (int i = 0; i < strips; ++i) {
        file.i32(table + size_t{4} * i, std::ssize(file)).i32(End, 6).i16(End, -1);
        if (i + 1 < strips) file.words(End, std::vector<int>(payload / 2, i + 1)).resize(file.size() + payload % 2);
    }
    return file;
}

File_Set PQCT_Files(const File_Builder& measurement) {
    return {{{"I0004711.M01", measurement},
             {"D0004711.PAT", "ID-42\r\nDOE\r\nJANE\r\n\r\n700000\r\n1\r\n"},
             {"D0004711.MEA", "ID-43\n\nLeft\nStudy 9\n730120\n"}}};
}

namespace {

const Seed Seeds[] = {
    {"pqct_image", [] { return PQCT_Files(PQCT_Image()); }},
    {"pqct_mosaic",
     [] {
         return File_Set{{{"I0004711.M01", PQCT_Mosaic(2)}}};
     }},
};

}  // namespace
}  // namespace pelm::test
