#include "support/formats/analyze_files.h"

namespace pelm::test {

File_Builder Analyze_Header(Byte_Order order) {
    return File_Builder(order, 348)
        .i32(0, 348)
        .text(38, "r")
        .words(40, {3, 3, 2, 2})  // dim
        .words(70, {4, 16})       // datatype, bitpix
        .f32(80, 0.5)             // pixdim
        .f32(84, 0.75)
        .f32(88, 2)
        .text(148, "A head")
        .text(253, "WHO^JOHN")
        .text(283, "0123456789")
        .text(293, "exp date");
}

File_Builder NIfTI_Pair_Header(Byte_Order order) {
    return File_Builder(order, 348)
        .i32(0, 348)
        .text(38, "r")
        .words(40, {3, 3, 2, 2})  // dim
        .words(70, {4, 16})       // datatype, bitpix
        .f32(76, 1)               // qfac, then pixdim
        .f32(80, 0.5)
        .f32(84, 0.75)
        .f32(88, 2)
        .text(148, "A head")
        .raw(344, {'n', 'i', '1', 0});
}

File_Builder Analyze_Pixels(Byte_Order order) {
    return File_Builder(order).words(0, {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6});
}

File_Set Analyze_Files(const File_Builder& header, const File_Builder& pixels) {
    return {{{"head.hdr", header}, {"head.img", pixels}}};
}

namespace {

File_Set Plain(Byte_Order order) { return Analyze_Files(Analyze_Header(order), Analyze_Pixels(order)); }

const Seed Seeds[] = {
    {"analyze_big", [] { return Plain(Byte_Order::Big); }},
    {"analyze_little", [] { return Plain(Byte_Order::Little); }},
    {"nifti_pair",
     [] { return Analyze_Files(NIfTI_Pair_Header(Byte_Order::Little), Analyze_Pixels(Byte_Order::Little)); }},
};

}  // namespace
}  // namespace pelm::test
