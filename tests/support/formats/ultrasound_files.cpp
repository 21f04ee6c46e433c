#include "support/formats/ultrasound_files.h"

#include "support/dicom_builder.h"

namespace pelm::test {
namespace {

constexpr size_t End = File_Builder::End;

File_Builder Text(std::string_view text) { return File_Builder().text(0, text).u8(End, 0); }
File_Builder Word(int value) { return File_Builder().i16(0, value); }

}  // namespace

File_Builder Doubles(const std::vector<double>& values) {
    File_Builder doubles;
    for (const double value : values) doubles.f64(End, value);
    return doubles;
}

File_Builder Counting_Voxels(int count, int bytes_each, int first) {
    const int scale = bytes_each == 4 ? 2 : 1;  // unsigned 32-bit samples read as their half
    File_Builder voxels(Byte_Order::Little, count * bytes_each);
    for (int i = 0; i < count; ++i) voxels.u8(i * bytes_each, (first + i) * scale);
    return voxels;
}

File_Builder Kretz_Stream(const Kretz_Records& records) {
    File_Builder file = File_Builder().text(0, "KRETZFILE 1.0   ");
    const auto add = [&](const Kretz_Records& run) {
        for (const auto& [tag, value, length] : run) {
            file.i16(End, static_cast<int>(tag >> 16)).i16(End, static_cast<int>(tag & 0xFFFF)).i32(End, length);
            file.raw(End, value.content());
        }
    };
    add({{0x00010100, Word(0x11)},
         {0x01100001, Text("K42")},
         {0x01100002, Text("DOE^JANE")},
         {0x01100003, Text("19800229")},
         {0x01400004, Text("102005")},
         {0xC0000001, Word(3)},
         {0xC0000002, Word(2)},
         {0xC0000003, Word(2)}});
    add(records);
    add({{0xFFFFFFFF}});
    return file;
}

Kretz_Records Kretz_Sector(int bytes_per_voxel) {
    return {{0x01500012, Doubles({4})},
            {0xC1000001, Doubles({0.0005})},
            {0xC2000001, Doubles({20})},
            {0xC2000002, Doubles({-8})},
            {0xC2000003, Doubles({2})},
            {0xC2000004, Doubles({6})},
            {0xC3000001, Doubles({1, 1.5})},
            {0xC3000002, Doubles({1.25, 2})},
            {0xEF0000FA, Text("note\rmore")},
            {0x12340001, Doubles({2.5})},
            {0xD0000001, Counting_Voxels(12, bytes_per_voxel)}};
}

File_Builder Kretz_In_DICOM(const File_Builder& stream) {
    return DICOM_Image(2, 2)
        .pixel_words({9, 8, 7, 6})
        .text(0x7FE10011, VR::LO, "KRETZ_US")
        .raw(0x7FE11101, VR::OB, stream.content())
        .File();
}

File_Builder Medison_File() {
    return File_Builder(Byte_Order::Big, 16384)
        .text(1490, "ZZ")
        .text(1492, "DOE^JANE")
        .text(1546, "not this")
        .text(1600, "  The General Hospital of")
        .text(1626, " Seoul ")
        .words(3130, {3, 2, 2})
        .i32(3152, 250000)
        .i32(3156, 750000)
        .i32(3160, 500000)
        .raw(End, Counting_Voxels(12).content());
}

File_Builder MVL_Medison_File(int code, int x, int y, int z) {
    const bool is_cartesian = code == 3;
    const size_t table = 4 + 4 * code;
    File_Builder file(Byte_Order::Little, 0x6000 + table);
    file.u8(0, code).f64(table + 8 * 58, z);
    file.f64(table + 8 * 59, is_cartesian ? x : y).f64(table + 8 * 60, is_cartesian ? y : x);
    file.text(0x4408 + table, "S7").text(0x4408 + table + 65, "DOE^JANE").text(0x4408 + table + 325, "Medison");
    file.text(0x4408 + table + 358, "20190305 102005");
    if (is_cartesian) {
        file.f64(table + 8 * 16, 0.5);
    } else {
        file.f64(0x2B60 + table + 8 * 2, 7).f64(0x2B60 + table + 8 * 4, 12).f64(0x2B60 + table + 8 * 6, 3);
        for (int i = -1; i < y; ++i) file.f64(End, 1 + 0.25 * i);
        for (int i = -1; i < z; ++i) file.f64(End, -0.5 + 0.5 * i);
    }
    return file.f64(End, x * y * z).raw(End, Counting_Voxels(x * y * z).content());
}

MVL_Stream MVL_Integer(const char* name, int value) { return {name, File_Builder().i32(0, value)}; }

MVL_Stream MVL_Voxels(std::string name, int first) { return {std::move(name), Counting_Voxels(4096, 1, first)}; }

MVL_Streams MVL_Sized(const MVL_Streams& more) {
    MVL_Streams streams = {MVL_Integer("nVolumeWidth", 3), MVL_Integer("nVolumeHeight", 2),
                           MVL_Integer("nVolumeDepth", 2)};
    streams.insert(streams.end(), more.begin(), more.end());
    return streams;
}

File_Builder MVL_Samsung_File(const MVL_Streams& streams) {
    const auto rounded = [](size_t size, size_t unit) { return (size + unit - 1) / unit * unit; };
    File_Builder file(Byte_Order::Little, 1024 + rounded(128 * (streams.size() + 1), 512));
    size_t entry_at = 1024;
    const auto add_entry = [&](std::string_view name, int type, size_t start, size_t size) {
        for (size_t i = 0; i < name.size(); ++i) file.u8(entry_at + 2 * i, name[i]);
        file.u8(entry_at + 66, type).i32(entry_at + 116, static_cast<int64_t>(start));
        file.i32(entry_at + 120, static_cast<int64_t>(size));
        entry_at += 128;
    };
    add_entry("Root Entry", 5, 0, 0);
    for (int i = 1; i <= 128; ++i) file.i32(End, i < 100 ? i : -1);

    File_Builder chunks;
    for (const auto& [name, content] : streams) {
        const bool is_large = content.size() >= 4096;
        add_entry(name, 2, is_large ? file.size() / 512 - 1 : chunks.size() / 64, content.size());
        File_Builder& target = is_large ? file : chunks;
        target.raw(End, content.content());
        target.resize(rounded(target.size(), is_large ? 512 : 64));
    }
    return file.raw(End, chunks.resize(rounded(chunks.size(), 512)).content());
}

namespace {

File_Set One(const char* name, const File_Builder& file) { return {{{name, file}}}; }

const Seed Seeds[] = {
    {"kretz_8", [] { return One("a.vol", Kretz_Stream(Kretz_Sector(1))); }},
    {"kretz_16", [] { return One("a.vol", Kretz_Stream(Kretz_Sector(2))); }},
    {"kretz_32", [] { return One("a.vol", Kretz_Stream(Kretz_Sector(4))); }},
    {"kretz_in_dicom", [] { return One("a.dcm", Kretz_In_DICOM(Kretz_Stream(Kretz_Sector()))); }},
    {"medison", [] { return One("a.img", Medison_File()); }},
    {"mvl_medison_cartesian", [] { return One("a.mvl", MVL_Medison_File(3)); }},
    {"mvl_medison_sector", [] { return One("a.mvl", MVL_Medison_File(0)); }},
    {"mvl_samsung",
     [] {
         return One("a.mvl", MVL_Samsung_File(MVL_Sized({{"dVoxelSize", Doubles({0.0005})},
                                                         {"dMotorSwingAngle", Doubles({1})},
                                                         {"dProbeViewAngle", Doubles({0.5})},
                                                         MVL_Voxels("Data"),
                                                         MVL_Voxels("VolumeCine0001", 21)})));
     }},
};

}  // namespace
}  // namespace pelm::test
