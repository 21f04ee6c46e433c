#include "support/formats/scanner_files.h"

#include "support/dicom_builder.h"

namespace pelm::test {
namespace {

constexpr size_t End = File_Builder::End;

Test_Frame Small_Frame() {
    Frame_Layout layout;
    layout.columns = 8;
    layout.rows = 4;
    layout.samples = 1;
    layout.bits_allocated = layout.bits_stored = 8;
    return Noisy_Frame(layout, 2);
}

constexpr size_t Imatron_Block = 512;

void Write_Imatron_Header(File_Builder& file, size_t table_block, size_t data_block, const Imatron_Entries& entries) {
    File_Builder data;
    for (size_t i = 0; i < entries.size(); ++i) {
        const size_t at = (table_block + i / 42) * Imatron_Block + i % 42 * 12;
        const auto& [name, value] = entries[i];
        file.text(at, name).i16(at + 8, static_cast<int>(data.size() / 2 + 1));
        if (const auto* text = std::get_if<std::string>(&value)) {
            file.u8(at + 7, 'B').i16(at + 10, static_cast<int>(text->size()));
            data.text(End, *text).resize((data.size() + 1) / 2 * 2);
        } else if (const auto* words = std::get_if<std::vector<int>>(&value)) {
            file.u8(at + 7, 'I').i16(at + 10, static_cast<int>(words->size()));
            data.words(End, *words);
        } else {
            file.u8(at + 7, 'F').i16(at + 10, 1);
            data.f32_vax(End, std::get<double>(value));
        }
    }
    file.raw(data_block * Imatron_Block, data.content());
}

Imatron_Entries Joined(Imatron_Entries entries, const Imatron_Entries& more) {
    entries.insert(entries.end(), more.begin(), more.end());
    return entries;
}

}  // namespace

File_Set Scanner_File(const File_Builder& file) { return {{{"image", file}}}; }

void Set_Lumisys_Entry(File_Builder& file, int index, std::string_view name, int type, int address, int size) {
    const size_t at = 144 + 44 * index;
    file.order(Byte_Order::Little).text(at, name).i32(at + 22, size).i32(at + 26, address).i16(at + 30, type);
}

File_Builder Lumisys_File() {
    File_Builder file(Byte_Order::Big, 2048);
    file.u8(3, 0xEE).text(4, "lumisys").words(1000, {3, 2, 12, 400}).i32(1008, 0x5A000000);
    file.text(1020, "IMG00012.003").text(1040, "LS-75").text(1060, "chest");
    Set_Lumisys_Entry(file, 0, "xdimension", 1, 1000, 2);
    Set_Lumisys_Entry(file, 1, "ydim", 1, 1002, 2);
    Set_Lumisys_Entry(file, 2, "bitdepth", 1, 1004, 2);
    Set_Lumisys_Entry(file, 3, "defwid", 1, 1006, 2);
    Set_Lumisys_Entry(file, 4, "file_time", 2, 1008, 4);
    Set_Lumisys_Entry(file, 5, "filename", 0, 1020, 20);
    Set_Lumisys_Entry(file, 6, "source", 0, 1040, 20);
    Set_Lumisys_Entry(file, 7, std::string_view("desc\0text", 9), 0, 1060, 20);
    return file.words(2048, {1, 2, 3, 4, 5, 6});
}

File_Builder Optimed_Archive() {
    File_Builder record(Byte_Order::Little, 670);
    record.text(0, "DOE^JANE").text(30, "P-17").text(45, "19980315").text(54, "101530").text(70, "F");
    record.u8(102, 3).words(103, {4, 2}).text(180, "GENXA").text(278, "L").u8(279, 25).i16(280, 40);
    return File_Builder().text(0, "2.0").raw(4, record.content());
}

Stream Optimed_Frame() { return Encode_JPEG_Lossless(Small_Frame()); }

File_Builder Optimed_JPEG_Run() {
    auto run = File_Builder(Byte_Order::Little, 8).text(0, "DIMA\x02");
    const Stream frame = Optimed_Frame();
    for (int i = 0; i < 3; ++i) run.i32(End, std::ssize(frame)).raw(End, frame);
    return run;
}

File_Builder Optimed_Plain_Run() {
    File_Builder run;
    for (int value = 1; value <= 17; ++value) run.u8(End, value);
    return run;
}

File_Set Optimed_Files(const File_Builder& run, const File_Builder& archive) {
    return {{{"XA3", run}, {"ARCHIVE.PAT", archive}}};
}

File_Set Pegasus_Files() {
    return {{{"scan1.j2k", Encode_JPEG_2000(Small_Frame())}, {"scan1.dcm", DICOM_Image(3, 2).File()}},
            Format_Code::Pegasus};
}

std::string Lead_Header(std::string_view image_file) {
    return "TABLE:PATIENT\n"
           "P-17^ DOE ^JANE^Q^0^Female^123-45^WHO^^Fell^03151960^555^General\r\n"
           "a line of no table\n"
           "TABLE:EXAM\n"
           "E-4^Chest^031517^101530^RAY, X^?^OTHER^555-2^Fracture^done^P-17^films\n"
           "TABLE:IMAGE\n"
           "P-17^E-4^7^^^^^" +
           std::string(image_file);
}

File_Set Lead_Files(std::string_view header) {
    const Stream plain = Encode_JPEG_DCT(Small_Frame());
    auto jpeg = File_Builder(Byte_Order::Big).words(0, {0xFFD8, 0xFFFE, 22}).text(End, "Scanner V2.3 build 7");
    return {{{"exam/film.txt", header}, {"exam/scan01.jpg", jpeg.raw(End, std::span(plain).subspan(2))}}};
}

File_Builder Imatron_File(const Imatron_Entries& in_file, const Imatron_Entries& in_slices,
                          const File_Builder& pixels) {
    using Words = std::vector<int>;
    const Imatron_Entries file_entries = Joined({{"IFHLEN", Words{1}},
                                                 {"IPATNA", "DOE^JANE"},
                                                 {"PIXLEN", 0.5},
                                                 {"NLEVEL", Words{2}},
                                                 {"IDATYP", Words{3}},
                                                 {"ISTHCF", Words{150}}},
                                                in_file);
    const auto slice_entries = [&](int slice) {
        return Joined({{"NCOLS", Words{3}},
                       {"NROWS", Words{2}},
                       {"XORG", 2.5},
                       {"ITARGT", Words{'C'}},
                       {"IRING", Words{slice}},
                       {"INOUT", Words{125}}},
                      in_slices);
    };

    // Blocks: the directory, two of file entries, three of their data, the slice entries, the pointers, two slices.
    File_Builder file(Byte_Order::Little, 10 * Imatron_Block);
    file.words(0, {1, static_cast<int>(file_entries.size()), 3, 6, static_cast<int>(slice_entries(0).size()), 7, 6});
    file.words(14, {1, 1, 2, 3, 1, 1, 1, 0}).words(7 * Imatron_Block, {8, 9});
    Write_Imatron_Header(file, 1, 3, file_entries);
    for (const int slice : {0, 1}) Write_Imatron_Header(file, 6, 8 + slice, slice_entries(slice));
    return file.raw(End, pixels.content());
}

File_Builder Shimadzu_CT_File(const std::vector<int>& code) {
    return File_Builder(Byte_Order::Big, 512)
        .text(0, "DOE^JANE")
        .text(26, " P-17 ")
        .text(52, "45/F")
        .text(136, "150mAs")
        .text(262, "L")
        .text(274, "A")
        .words(280, {1, 3, 3, 15, 1998, 10, 5, 30})  // postures, date, time
        .words(300, {5, 1, -40, 120, 200})           // thickness, speed, table, kV, mA
        .i16(324, 16)                                // field of view
        .words(338, {10, 20, 8})                     // centre, matrix
        .i16(512, 0x8080)
        .words(End, code);
}

File_Builder Shimadzu_CT_File() {
    return Shimadzu_CT_File({0x8080,                                          //
                             0x0005, 0x0100, 0x0102, 0x80FF, 0x8080,          //
                             0x0000, 0x1000, 0xFF80, 0x2000, 0x0101, 0x8080,  //
                             0x8080});
}

File_Builder Shimadzu_MR_File(int images, int head_size) {
    File_Builder file(Byte_Order::Big);
    file.text(0x24, "F").text(0x3E, " General ").text(0x50, "98-03-1510:05:30").text(0x70, "TR=500  TE=20");
    file.text(0x98, "RIGHT POSTR TRN").i16(0x104, images).words(0x10A, {3, 2});
    for (int i = 0; i < images; ++i) {
        file.i16(2048 + 256 * i, -7).i16(2048 + 256 * i + 8, -125 * i);
        for (int pixel = 0; pixel < 6; ++pixel) file.u8(head_size + 512 * i + 2 * pixel, 10 * i + pixel + 1).u8(End, 0);
    }
    return file;
}

namespace {

File_Set Imatron_Of_Type(int type) {
    File_Builder pixels;
    for (int value = 1; value <= 12; ++value) type == 6 ? pixels.u8(End, value) : pixels.f32(End, value);
    return Scanner_File(Imatron_File({{"IDATYP", std::vector{type}}}, {}, pixels));
}

const Seed Seeds[] = {
    {"lumisys", [] { return Scanner_File(Lumisys_File()); }},
    {"optimed_plain", [] { return Optimed_Files(Optimed_Plain_Run()); }},
    {"optimed_jpeg", [] { return Optimed_Files(Optimed_JPEG_Run()); }, Seed::Kind::No_Image},
    {"pegasus", Pegasus_Files, Seed::Kind::No_Image},
    {"lead", [] { return Lead_Files(); }, Seed::Kind::No_Image},
    {"imatron_words",
     [] {
         return Scanner_File(Imatron_File({{"IADATE", "12-JAN-95"}}));
     }},
    {"imatron_bytes", [] { return Imatron_Of_Type(6); }},
    {"imatron_floats", [] { return Imatron_Of_Type(2); }},
    {"shimadzu_ct", [] { return Scanner_File(Shimadzu_CT_File()); }},
    {"shimadzu_mr_one", [] { return Scanner_File(Shimadzu_MR_File(1)); }},
    {"shimadzu_mr_three", [] { return Scanner_File(Shimadzu_MR_File(3)); }},
};

}  // namespace
}  // namespace pelm::test
