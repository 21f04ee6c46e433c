#include "support/formats/toshiba_files.h"

#include <numeric>

namespace pelm::test {
namespace {

constexpr auto Big = Byte_Order::Big;
constexpr auto Little = Byte_Order::Little;
constexpr size_t End = File_Builder::End;

std::vector<int> Counting_From(int first, size_t count) {
    std::vector<int> values(count);
    std::iota(values.begin(), values.end(), first);
    return values;
}

}  // namespace

DICOM_Builder Toshiba_NM_Header(int frames) {
    return DICOM_Image(3, 2, frames).text(0x00080060, VR::CS, "NM").text(0x00280008, VR::IS, std::to_string(frames));
}

File_Builder Toshiba_NM_File(const std::vector<DICOM_Builder>& headers) {
    const int count = static_cast<int>(headers.size());
    File_Builder file(Big);
    for (int i = 0; i < count; ++i) {
        const size_t at = size_t{1024} * i;
        file.words(at + 4, {1, count + i}).raw(at + 64, headers[i].Data_Set(NEMA_Transfer_Mode::Big_Endian).content());
        file.words(size_t{1024} * (count + i), Counting_From(100 * i + 1, 12));
    }
    return file.i16(2, count).i16(26, count);
}

VF_Builder::VF_Builder(Byte_Order order) : file(order, 512), order_(order) {}

VF_Builder::Tag VF_Builder::Integers(int identifier, const std::vector<int64_t>& values, int type) {
    if (values.size() == 1) return {identifier, type, 4, values[0]};
    const Tag tag{identifier, type, 4 * std::ssize(values), std::ssize(file)};
    for (const int64_t value : values) file.i32(End, value);
    return tag;
}

VF_Builder::Tag VF_Builder::Floats(int identifier, const std::vector<double>& values) {
    std::vector<int64_t> bits;
    for (const double value : values) bits.push_back(std::bit_cast<uint32_t>(static_cast<float>(value)));
    return Integers(identifier, bits, 5);
}

VF_Builder::Tag VF_Builder::Text(int identifier, std::string_view text) {
    const Tag tag{identifier, 44, std::ssize(text), std::ssize(file)};
    file.text(End, text);
    file.resize((file.size() + 3) / 4 * 4);
    return tag;
}

VF_Builder::Tag VF_Builder::Image(const std::vector<int>& pixels) {
    const Tag tag{100, 34, 2 * std::ssize(pixels), std::ssize(file)};
    file.words(End, pixels);
    return tag;
}

VF_Builder::Tag VF_Builder::Links(const std::vector<int64_t>& blocks) { return Integers(1, blocks, 0xF002); }

int64_t VF_Builder::Block(const Tags& tags) {
    const size_t at = file.size();
    Write_Block(at, 8, tags, {});
    return static_cast<int64_t>(at);
}

File_Builder VF_Builder::Root(const Tags& tags, const std::vector<Header_Value>& values) {
    Write_Block(0, 1, tags, values);
    return file;
}

void VF_Builder::Write_Block(size_t at, int type, const Tags& tags, const std::vector<Header_Value>& values) {
    const int tags_at = 32 + 16 * static_cast<int>(values.size());
    file.text(at, order_ == Big ? "VF" : "FV").u8(at + 2, type).i32(at + 28, 0);
    file.words(at + 8, {32, tags_at, 0, tags_at + 16 * static_cast<int>(tags.size())});
    at += 32;
    for (const auto& [code, value] : values) {
        file.i32(at, code).i32(at + 4, 0x00FF0024).i32(at + 12, value);
        at += 16;
    }
    for (const Tag& tag : tags) {
        const int type_word = order_ == Big ? tag.type : Reorder(static_cast<uint16_t>(tag.type), Big);
        file.i32(at, tag.identifier).i32(at + 4, type_word).i32(at + 8, tag.size).i32(at + 12, tag.value);
        at += 16;
    }
}

File_Builder Toshiba_VF_Study(Byte_Order order) {
    VF_Builder vf(order);
    const int64_t first = vf.Block({vf.Floats(186001, {0.01}), vf.Image(Counting_From(1, 6))});
    const int64_t second =
        vf.Block({vf.Floats(186001, {0.02}), vf.Integers(7113, {70}), vf.Image(Counting_From(7, 6))});
    const int64_t axial = vf.Block({vf.Integers(9, {1}), vf.Integers(65000, {920635200}, 1),
                                    vf.Floats(83001, {1, 0, 0}), vf.Floats(83000, {0, 0, 1}),
                                    vf.Floats(83002, {0.004, 0.005, 0.5}), vf.Links({first, 12, second, first})});
    const int64_t sagittal = vf.Block(
        {vf.Integers(9, {1}), vf.Integers(65000, {946728000}, 1), vf.Text(43201, "AX SAG T2"), vf.Text(22032, "Second"),
         vf.Floats(166004, {0, 1, 0}), vf.Floats(166005, {0, 0, 1}), vf.Image({-1, -2, -3, -4, -5, -6})});
    return vf.Root({vf.Text(22002, "DOE  "), vf.Text(22003, "JANE "), vf.Text(22027, "ID-42"),
                    vf.Text(20002, "2.25.77"), vf.Integers(103, {2, 3}), vf.Floats(166007, {0.004, 0.003}),
                    vf.Floats(166003, {0.005}), vf.Links({axial}), vf.Links({sagittal})});
}

File_Set Toshiba_VF_With_Companions() {
    VF_Builder vf;
    const File_Builder main_file =
        vf.Root({vf.Integers(103, {2, 3}), vf.Integers(110, {0, 7}), {100, 34, 12, 0xC000}}, {{5, 1}});

    File_Builder database(Big);
    const auto record = [&](std::string_view key, const std::vector<std::pair<int, std::string_view>>& fields) {
        database.text(End, key);
        for (const auto& [code, text] : fields) {
            database.words(End, {code, static_cast<int>(text.size())}).text(End, text);
        }
        database.words(End, {23, 4, 0, 0});
    };
    database.text(1540, "RELEASE_NUM_REC1.00").u8(End, 0);
    record("99", {{1, "other"}});
    record("123", {{1, "ID-123"}, {3, "ROE^RICHARD"}});
    database.resize(2048);
    record("12345",
           {{1, "ID-12345"}, {2, "DOE"}, {3, "JOHN"}, {4, "03/05/1950"}, {7, "Knee"}, {18, "8 bytes."}, {18, "Left"}});

    return {{{"scans/Sun12345.1", main_file},
             {"scans/Sun12345.1.7", File_Builder(Big).words(0xC000, Counting_From(1, 6))},
             {"patient_database", database}}};
}

File_Builder Toshiba_VF_Image_In_Root() {
    VF_Builder vf;
    vf.file.words(64, Counting_From(1, 6));  // after the root block, where the pixels would be
    return vf.Root({vf.Integers(103, {2, 3}), {100, 34, 12, 40}});
}

File_Builder Toshiba_VF_Unsized() {
    VF_Builder vf;
    const int64_t before = vf.Block({vf.Image(Counting_From(21, 6))});
    const int64_t sized = vf.Block({vf.Integers(103, {2, 3}), vf.Image(Counting_From(1, 6))});
    const int64_t wide = vf.Block({vf.Integers(103, {2, 65600}), vf.Image(std::vector<int>(2 * 64, 9))});
    return vf.Root({vf.Links({before}), vf.Links({sized}), vf.Links({wide})});
}

std::vector<int> Stripes(int columns, int rows, int lowest) {
    std::vector<int> pixels(static_cast<size_t>(columns) * rows);
    for (int i = 0; i < std::ssize(pixels); ++i) pixels[i] = lowest + i % columns * 3;
    return pixels;
}

File_Builder Toshiba_PD_Directory() {
    File_Builder file(Little, size_t{6} * 512);
    file.text(0, "S1234567PD").text(14, "DOE JANE").text(50, " Head ").text(86, "General").text(408, "F");
    file.words(206, {3, 1, 0, 2}).raw(410, {5, 9, 6});
    file.text(512 + 2, "05-MAR-99").words(512 + 250, {3, 2}).text(512 + 256, "XYZ").words(512 + 314, {2, 3, 4});
    file.text(1024 + 2, "06-MAR-99").words(1024 + 250, {3, 2}).text(1024 + 256, "ZXY").words(1024 + 314, {1, 5});
    for (int block = 3; block <= 5; ++block) {
        const size_t at = size_t{512} * block;
        file.text(at + 2, "10:20:0" + std::to_string(block)).f32_vax(at + 180, 10 * block);
        file.f32_vax(at + 148, 0.5).f32_vax(at + 152, 0.75).f32_vax(at + 156, 4);
    }
    return file;
}

File_Set Toshiba_PD_Files(const File_Builder& directory) {
    return {{{"STUDY.PD", directory},
             {"STUDY.P01", File_Builder().words(0, Counting_From(1, 12))},
             {"STUDY.P03", File_Builder().words(0, Counting_From(21, 6))},
             {"STUDY.S00;2", "** TOSHIBA MRT-50A **\r\nHead First, Prone\r\n\fFeet First"}}};
}

File_Builder Toshiba_PD_Pilot() {
    return File_Builder(Little, 512 + 2 * 512 * 512).text(8, "09:08:0704-MAR-99").i16(512, 77);
}

namespace {

File_Set Unclaimed_Image() {
    VF_Builder vf;
    vf.file.resize(32);
    vf.Image(Stripes(132, 126));
    return {{{"scan", vf.Root({})}}};
}

const Seed Seeds[] = {
    {"toshiba_nm",
     [] {
         return File_Set{{{"scan", Toshiba_NM_File({Toshiba_NM_Header(2), Toshiba_NM_Header(1)})}}};
     }},
    {"toshiba_vf_big",
     [] {
         return File_Set{{{"scan", Toshiba_VF_Study(Big)}}};
     }},
    {"toshiba_vf_little",
     [] {
         return File_Set{{{"scan", Toshiba_VF_Study(Little)}}};
     }},
    {"toshiba_vf_companions", Toshiba_VF_With_Companions},
    {"toshiba_vf_unsized",
     [] {
         return File_Set{{{"scan", Toshiba_VF_Unsized()}}};
     }},
    {"toshiba_vf_unclaimed", Unclaimed_Image, Seed::Kind::Unchecked},
    {"toshiba_vf_image_in_root",
     [] {
         return File_Set{{{"scan", Toshiba_VF_Image_In_Root()}}};
     },
     Seed::Kind::Refused},
    {"toshiba_pd", [] { return Toshiba_PD_Files(); }},
};

}  // namespace
}  // namespace pelm::test
