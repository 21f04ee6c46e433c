#include "support/formats/signa_files.h"

namespace pelm::test {
namespace {

using Family = Genesis::Family;
using Layout = Genesis::Layout;
constexpr auto Big = Byte_Order::Big;
constexpr size_t End = File_Builder::End;
constexpr int Mid_June_1995 = 803217600;

File_Builder Block(size_t size) { return File_Builder(Big, size).text(0, "SU.1"); }

/// Chooses the offset of a field by the family.
struct Offsets {
    Family family;
    size_t operator()(size_t in_4, size_t in_5, size_t in_5B) const {
        return family == Family::Signa_4 ? in_4 : family == Family::Genesis_5 ? in_5 : in_5B;
    }
};

File_Builder Exam_Block(Offsets at, std::string_view type) {
    return Block(1024)
        .i16(at(7, 8, 8), 1234)
        .text(at(9, 10, 10), "  General  ")
        .i32(at(77, 80, 82), 15000)
        .text(at(81, 84, 88), "ID-456789012")
        .text(at(93, 97, 101), "DOE^JANE")
        .words(at(117, 122, 126), {3, 3, 2})  // three weeks old, female
        .i32(at(123, 128, 132), 74843)        // grams
        .i32(at(201, 208, 212), Mid_June_1995)
        .text(at(205, 212, 216), "WHO^JOHN")
        .text(at(237, 245, 249), "RAY^XENA")
        .text(at(272, 282, 286), "Head")
        .text(at(294, 305, 309), type)
        .i16(at(296, 308, 312), 6)
        .text(at(306, 318, 328), "HOST")
        .text(at(340, 354, 366), "07");
}

File_Builder Serie_Block(Offsets at) {
    return Block(1020)
        .i16(at(9, 10, 10), 5)
        .i32(at(15, 16, 16), Mid_June_1995)
        .text(at(19, 20, 20), "Localiser")
        .i32(at(72, 76, 76), 8)  // decubitus right
        .i32(at(76, 80, 80), 2)  // feet first
        .text(at(80, 84, 86), "OM")
        .text(at(86, 92, 94), "Routine");
}

File_Builder Image_Block(Offsets at, bool is_CT) {
    File_Builder block = Block(1022)
                             .i16(at(11, 12, 12), 17)
                             .i32(at(17, 18, 20), Mid_June_1995)
                             .f32(at(21, 22, 24), is_CT ? 2.5 : 2.5e6)
                             .f32(at(25, 26, 28), 5)
                             .words(at(29, 30, 32), {4, 2})
                             .f32(at(49, 50, 52), 0.5)
                             .f32(at(53, 54, 56), 0.75)
                             .text(at(69, 72, 74), "Iodine")
                             .text(at(84, 87, 89), "Barium")
                             .i16(at(103, 106, 108), 2)  // intravenous
                             .i16(at(111, 114, 116), 2)  // axial
                             .f32(at(113, 116, 118), 1);
    size_t corner = at(150, 154, 160);
    for (const double value : {10, 20, 30, 8, 20, 30, 8, 18, 30}) block.f32(std::exchange(corner, corner + 4), value);
    if (is_CT) {
        return block.f32(at(201, 206, 212), 150)
            .i32(at(211, 216, 224), 120)
            .i32(at(215, 220, 228), 200)
            .f32(at(219, 224, 232), -7.5);
    }
    return block.i32(at(189, 194, 200), 500000)
        .i32(at(193, 198, 204), 80000)
        .i32(at(197, 202, 208), 15500)
        .words(at(205, 210, 216), {4, 2});
}

/// Appends a part and enters its pointer and length in the header.
void Append_Pointed(File_Builder& file, size_t pointer_at, const File_Builder& part, size_t padding = 0) {
    file.i32(pointer_at, std::ssize(file.content())).i32(pointer_at + 4, std::ssize(part.content()));
    file.resize(file.size() + padding).raw(End, part.content());
}

}  // namespace

File_Builder Signa_3_File() {
    constexpr size_t Study = 3072, Serie = 4096, Image = 5120;
    return File_Builder(Big, 14336)
        .text(Study, "STUDY HEADER")
        .text(Study + 64, " 1234")
        .words(Study + 88, {7, 3, 92})
        .words(Study + 102, {10, 20, 30})
        .text(Study + 108, "DOE^JANE")
        .text(Study + 140, " ID-4 ")
        .text(Study + 156, "45")
        .text(Study + 160, "f")
        .text(Serie + 62, "005")
        .i16(Serie + 226, 1)
        .text(Serie + 228, "QUAD")
        .i16(Serie + 276, 1)  // sagittal
        .i16(Serie + 296, 15000)
        .raw(Serie + 302, {0x42, 0x64, 0, 0})  // a field of view of 100
        .f32_ibm(Serie + 314, 10)
        .words(Serie + 318, {1, 1})  // prone, feet first
        .i16(Serie + 402, 2)
        .text(Image + 88, " 17")
        .f32_ibm(Image + 146, -25)
        .f32_ibm(Image + 154, 5)
        .f32_ibm(Image + 158, 2.5)
        .f32_ibm(Image + 164, 500000)
        .f32_ibm(Image + 172, 15000)
        .words(End, {1, 2, 3, 4});
}

Genesis::Genesis(Family block_family, std::string_view exam_type)
    : family(block_family),
      layout(family == Family::Signa_4 ? Layout::Database : Layout::Pointers),
      header(File_Builder(Big, 156).text(0, "IMGF").i32(8, 4).i32(12, 2).i32(16, 16).i32(32, 9)),
      suite(Block(114)),
      exam(Exam_Block({family}, exam_type)),
      serie(Serie_Block({family})),
      image(Image_Block({family}, exam_type == "CT")),
      pixels(File_Builder(Big).words(0, {1, 2, 3, 4, 5, 6, 7, 8})) {}

Genesis& Genesis::Stored_As(int compression) {
    header.i32(20, compression);
    if (compression % 2 == 0) unpack = File_Builder(Big).words(0, {1, 2, 0, 3});
    if (compression == 2) pixels = File_Builder(Big).words(0, {0x102, 2, 3, 4, 5});
    if (compression == 3) {
        pixels = File_Builder(Big).raw(0, {0x3F, 0x01, 0x40, 0x9F, 0xFF, 0x01, 0xA0, 0x00, 0xC5, 0x12, 0x34, 0x7F});
    }
    if (compression == 4) pixels = File_Builder(Big).i32(0, 7).raw(End, {0xC0, 0x01, 0x00, 0x02, 0x03, 0x7F, 0x00});
    return *this;
}

File_Builder Genesis::File() const {
    File_Builder file = header;
    file.i32(56, layout == Layout::Database ? 124 : 156);
    if (layout == Layout::Pointers) {
        const size_t exam_padding = family == Family::Genesis_5B ? 2 : 0;
        Append_Pointed(file, 124, suite);
        Append_Pointed(file, 132, exam, exam_padding);
        Append_Pointed(file, 140, serie);
        Append_Pointed(file, 148, image, image_padding);
        for (const size_t at : {140, 148}) {
            file.i32(at, file.bytes().i32(static_cast<int64_t>(at)) - static_cast<int>(exam_padding));
        }
    } else if (layout == Layout::Back_To_Back) {
        file.i32(80, 148).resize(148);
        for (const File_Builder* block : {&suite, &exam, &serie, &image}) file.raw(End, block->content());
    } else if (family == Family::Signa_4) {
        file.i32(104, 156).resize(156 + 69);
        for (const File_Builder* block : {&suite, &exam, &serie, &image}) {
            file.raw(End, block->content()).text(End, "gap");
        }
        file.resize(file.size() + 10240);  // the last search window
    } else {
        file.i32(104, 156);
        for (const File_Builder* block : {&suite, &exam, &serie, &image}) file.i32(End, std::ssize(block->content()));
        for (const File_Builder* block : {&suite, &exam, &serie, &image}) file.raw(End, block->content());
    }
    if (unpack.size() != 0) Append_Pointed(file, 64, unpack);
    file.i32(4, std::ssize(file.content())).raw(End, pixels.content());
    return File_Builder(Big, prefix).raw(End, file.content());
}

namespace {

File_Set Laid_Out(Layout layout, size_t prefix = 0) {
    Genesis genesis(Family::Genesis_5, "CT");
    genesis.layout = layout;
    genesis.prefix = prefix;
    return Signa_Files(genesis.File());
}

constexpr int Pixels_At = 4, Unpack_At = 64, Database_At = 104;

const Seed Seeds[] = {
    {"signa_3", [] { return Signa_Files(Signa_3_File()); }},
    {"signa_4", [] { return Signa_Files(Genesis(Family::Signa_4).File()); }},
    {"signa_5b", [] { return Signa_Files(Genesis(Family::Genesis_5B, "CT").File()); }},
    {"signa_5_database", [] { return Laid_Out(Layout::Database); }},
    {"signa_5_database_compacked",
     [] {
         Genesis genesis(Family::Genesis_5, "CT");
         genesis.layout = Layout::Database;
         return Signa_Files(genesis.Stored_As(4).File());
     },
     Seed::Kind::Unchecked},
    {"signa_5_back_to_back", [] { return Laid_Out(Layout::Back_To_Back); }},
    {"signa_5_prefixed", [] { return Laid_Out(Layout::Pointers, 3228); }},
    {"signa_5_rectangular", [] { return Signa_Files(Genesis().Stored_As(1).File()); }},
    {"signa_5_packed", [] { return Signa_Files(Genesis().Stored_As(2).File()); }},
    // A code stream that ends early still gives an image.
    {"signa_5_compressed", [] { return Signa_Files(Genesis().Stored_As(3).File()); }, Seed::Kind::Unchecked},
    {"signa_5_compacked", [] { return Signa_Files(Genesis().Stored_As(4).File()); }, Seed::Kind::Unchecked},
    {"signa_5_compressed_at_unpack_table", [] { return Genesis_Pixels_From_Pointer(3, Layout::Pointers, Unpack_At); },
     Seed::Kind::Refused},
    {"signa_5_compacked_at_database", [] { return Genesis_Pixels_From_Pointer(4, Layout::Database, Database_At); },
     Seed::Kind::Refused},
};

}  // namespace

File_Set Genesis_Pixels_From_Pointer(int compression, Genesis::Layout layout, int pointer_at) {
    Genesis genesis(Family::Genesis_5, "CT");
    genesis.layout = layout;
    File_Builder file = genesis.Stored_As(compression).File();
    return Signa_Files(file.i32(Pixels_At, file.bytes().i32(pointer_at)));
}

}  // namespace pelm::test
