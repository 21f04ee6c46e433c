#include "formats/other/kretz.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/ultrasound.h"
#include "formats/common/units.h"
#include "foundation/format.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr std::string_view File_Start = "KRETZFILE 1.0   ";
constexpr int Record_Header_Size = 8;

enum class Group : uint16_t {
    Nothing = 0x0000,
    File = 0x0001,
    Compression = 0x0002,
    Patient = 0x0110,
    Hospital = 0x0120,
    Series = 0x0130,
    Equipment = 0x0140,
    Acquisition = 0x0150,
    Resolution = 0xC000,
    Voxel_Size = 0xC100,
    Offsets = 0xC200,
    Sweep = 0xC300,
    Voxels = 0xD000,
    Lossy_Voxels = 0xD100,
    Lossless_Voxels = 0xD200,
    Notes = 0xEF00,
    End = 0xFFFF,
};

constexpr uint16_t Void_Element = 0xFFFF;
constexpr uint16_t File_Type_Element = 0x0100;
constexpr uint16_t Compression_Name_Element = 0x0001;
constexpr uint16_t Unsupported_Compressions[] = {0x1000, 0x1100, 0x1200};
constexpr uint16_t First_Note = 250, Last_Note = 264;

enum Description_Tag : uint32_t {
    Patient_ID = 0x01100001,
    Patient_Name = 0x01100002,
    Birth_Date = 0x01100003,
    Hospital_Name = 0x01200001,
    Series_Description = 0x01300001,
    Model_Name = 0x01400002,
    Image_Date = 0x01400003,
    Image_Time = 0x01400004,
    Repetition_Frequency = 0x01500012,
};

// What the low four bits of an element, or all of it, choose within a geometry group.
enum Resolution_Axis { Columns = 1, Rows, Slices };
enum Sweep_Axis { Sweep_Z = 1, Sweep_Y };
enum Offset_Element { First_Axis = 1, Second_Axis, Shift_From, Shift_To };

constexpr auto Lossy = Storage_Kind{1};
constexpr auto Lossless = Storage_Kind{2};

constexpr auto Z_In_Angles = Orient_Code{0x6548};
constexpr auto Z_In_Distances = Orient_Code{0x0544};
constexpr auto Y_In_Distances = Orient_Code{0x6144};

constexpr Named_Code File_Types[] = {
    {1, "CARTESIAN GRAY"}, {2, "CARTESIAN CFM"}, {4, "CARTESIAN ANGIO"}, {15, "CARTESIAN"},
    {0x11, "GRAY"},        {0x22, "CFM"},        {0x44, "ANGIO"},        {0xFF00, "No Of Volume Types"},
};

struct Record {
    Group group;
    uint16_t element;
    int32_t length;
    int64_t value_at;
    Bytes value = {};

    uint32_t tag() const { return uint32_t{To_Number(group)} << 16 | element; }
    int volume() const { return element >> 8 & 0xF; }
    int axis() const { return element & 0xF; }
};

constexpr int32_t Longest_Value(Group group) {
    switch (group) {
        case Group::File:
        case Group::Compression:
        case Group::Resolution:
        case Group::Voxel_Size: return 16;
        case Group::Offsets: return 8;
        default: return INT32_MAX;
    }
}

constexpr Dump_Style Style{.label_width = -32};

std::string Hex_Groups(const Bytes& value, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += String_Format(i == 0 ? "%02x" : i % 4 ? " %02x" : "   %02x", value.u8(i));
    return text;
}

/// The best guess at what a record of unknown meaning holds.
std::string Guess_Value(const Bytes& value) {
    constexpr int64_t Large_Value = 8192;
    if (value.size() >= Large_Value) return Hex_Groups(value, 16) + " ...";

    const std::string text = Before_Nul(value.chars());
    const bool is_word = std::ranges::all_of(text, [](char c) { return Is_Letter_Or_Digit(c) || c == '.'; });
    if (is_word && !text.empty() && std::ssize(text) == value.size() - 1) return "str=" + text;

    const auto is_real = [&](int at) {
        const double magnitude = std::abs(value.f64(at));
        return magnitude == 0 || (magnitude > 1e-6 && magnitude < 1e6);
    };
    switch (value.size()) {
        case 1: return String_Format("val:%d", value.i8(0));
        case 2: return String_Format("val:%d", value.i16(0));
        case 4: return String_Format("val:%d", value.i32(0));
        case 8: return is_real(0) ? String_Format("val:%-10.4g", value.f64(0)) : Hex_Groups(value, 8);
        case 16:
            return is_real(0) && is_real(8) ? String_Format("val:%-10.4g %-10.4g", value.f64(0), value.f64(8))
                                            : Hex_Groups(value, 16);
        default: return {};
    }
}

void Dump_Unknown(const Record& record) {
    if (!Dump_Wanted()) return;
    Dump_Value(Main_Window, Style,
               String_Format("(%04X,%04X) (%d bytes)", To_Number(record.group), record.element, record.length), "%s",
               Guess_Value(record.value).c_str());
}

/// Records are applied in the order of the file. One that is too short for its number changes nothing.
class Parser {
public:
    Parser(Window_Handle context, Input& input, Image_Header& ima) : context_(context), input_(input), ima_(ima) {}

    bool Read_Records(int64_t at);
    bool Finish();

private:
    bool Apply(Record& record);
    bool Apply_Value(const Record& record);
    void Apply_File_Type(const Record& record);
    bool Apply_Compression(const Record& record);
    void Apply_Description(const Record& record);
    void Apply_Frequency(const Record& record);
    bool Apply_Resolution(const Record& record);
    void Apply_Voxel_Size(const Record& record);
    void Apply_Offset(const Record& record);
    void Apply_Sweep(const Record& record);
    void Apply_Voxels(const Record& record);

    void List(const Record& record, const char* label, const std::string& text) const;
    void List_Length(const Record& record) const;

    Window_Handle context_;
    Input& input_;
    Image_Header& ima_;
    int data_sets_ = 0;
    int32_t voxel_bytes_ = 0;  // of the first data set
    float shift_from_ = 0;
};

void Parser::List(const Record& record, const char* label, const std::string& text) const {
    if (!Dump_Wanted()) return;
    const bool is_per_volume = record.group >= Group::Resolution && record.group <= Group::Lossless_Voxels;
    Dump_Value(context_, Style, is_per_volume ? String_Format("volume[%d] %s", record.volume(), label) : label, "%s",
               text.c_str());
}

void Parser::List_Length(const Record& record) const {
    Error_Fct(context_, Header_Dump_Level, "(%04X,%04X)  (%dbytes)", To_Number(record.group), record.element,
              record.length);
}

bool Parser::Read_Records(int64_t at) {
    for (;;) {
        const auto header = input_.Read_At(at, Record_Header_Size);
        if (!header) return false;
        Record record{Group{header->u16(0)}, header->u16(2), header->i32(4), at + Record_Header_Size};
        Error_Fct(context_, Level::Trace_4, "[%04x]--> group:%04x elem:%04x length:%d", static_cast<unsigned>(at),
                  To_Number(record.group), record.element, record.length);
        if (record.group == Group::End && record.element == Void_Element) return true;

        at = record.value_at + record.length;
        if (record.length < 0 || at > Input::Largest_File) {
            return Report_Error(context_, "(" MARK_BLUE "%04X,%04X" MARK_BLACK ") invalid length (%d)",
                                To_Number(record.group), record.element, record.length);
        }
        if (!input_.Require(record.value_at, record.length)) return false;
        if (record.element != Void_Element && !Apply(record)) return false;
    }
}

/// Voxels are left where they are; every other value is read.
bool Parser::Apply(Record& record) {
    if (record.length > Longest_Value(record.group)) {
        Report_Error(context_, "(" MARK_BLUE "%04X" MARK_BLACK "," MARK_BLUE "%04X" MARK_BLACK ") length too long",
                     To_Number(record.group), record.element);
        return true;
    }
    switch (record.group) {
        case Group::Nothing: return true;
        case Group::Voxels: Apply_Voxels(record); return true;
        case Group::Lossy_Voxels:
            if (record.element == Compression_Name_Element) break;
            [[fallthrough]];
        case Group::Lossless_Voxels:
            List(record, "compressed voxel data", String_Format("%d bytes", record.length));
            if (record.group == Group::Lossless_Voxels) ima_.g2.storage_kind = Lossless;
            return true;
        default: break;
    }
    const auto value = input_.Read(record.length);
    if (!value) return false;
    record.value = *value;
    return Apply_Value(record);
}

bool Parser::Apply_Value(const Record& record) {
    switch (record.group) {
        case Group::File: Apply_File_Type(record); break;
        case Group::Compression: return Apply_Compression(record);
        case Group::Patient:
        case Group::Hospital:
        case Group::Series:
        case Group::Equipment:
        case Group::Acquisition: Apply_Description(record); break;
        case Group::Resolution: return Apply_Resolution(record);
        case Group::Voxel_Size: Apply_Voxel_Size(record); break;
        case Group::Offsets: Apply_Offset(record); break;
        case Group::Sweep: Apply_Sweep(record); break;
        case Group::Lossy_Voxels:
            List(record, "Compression:", Before_Nul(record.value.chars().substr(0, 20)));
            ima_.g2.storage_kind = Lossy;
            break;
        case Group::Notes:
            if (record.element >= First_Note && record.element <= Last_Note) {
                const std::string_view note = record.value.chars().substr(0, 12);
                List(record, "text?:", Before_Nul(note.substr(0, note.find('\r'))));
                break;
            }
            [[fallthrough]];
        default: Dump_Unknown(record);
    }
    return true;
}

void Parser::Apply_File_Type(const Record& record) {
    if (record.element != File_Type_Element || !record.value.has(0, 2)) return Dump_Unknown(record);
    const uint16_t code = record.value.u16(0);
    const char* name = Code_Name(File_Types, code, nullptr);
    if (!name) return List(record, "file type:", String_Format("Unknown (elem=%04x)", code));
    List(record, "file type:", name);
    ima_.g4.us.write().technique = name;
}

bool Parser::Apply_Compression(const Record& record) {
    List(record, "compression type:", String_Format("%04x", record.element));
    if (std::ranges::count(Unsupported_Compressions, record.element) == 0) return true;
    Report_Error(context_, "Compression not supported");
    Error_Fct(context_, Error_Level, "    " MARK_BOLD " Please contact Pelmarinth for assistance");
    return false;
}

void Parser::Apply_Description(const Record& record) {
    const std::string text = Before_Nul(record.value.chars());
    switch (record.tag()) {
        case Patient_ID: Set_If_Empty(ima_.g3.write().patient_ID, text); return List(record, "Patient ID", text);
        case Patient_Name:
            Make_Pelm_Name_From_Str(ima_.g3.write().patient_name, text);
            return List(record, "Patient Name", text);
        case Birth_Date:
            Set_If_Empty(ima_.g3.write().birth_date, text, "yyyymmdd");
            return List(record, "Patient DoB", text);
        case Hospital_Name:
            Set_If_Empty(ima_.g3.write().hospital_name, text);
            return List(record, "Hospital name", text);
        case Series_Description:
            Set_If_Empty(ima_.g1.series_comment, text);
            return List(record, "Series Description", text);
        case Model_Name: Set_If_Empty(ima_.g4.model, text); return List(record, "Model name", text);
        case Image_Date: Set_If_Empty(ima_.g1.image_date, text, "yyyymmdd"); return List(record, "Image Date", text);
        case Image_Time: Set_If_Empty(ima_.g1.image_time, text, "hhmmss"); return List(record, "Image Time", text);
        case Repetition_Frequency: return Apply_Frequency(record);
        default: Dump_Unknown(record);
    }
}

void Parser::Apply_Frequency(const Record& record) {
    if (!record.value.has(0, 8)) return Dump_Unknown(record);
    const double frequency = record.value.f64(0);
    List(record, "Rep Freq", String_Format("%g Hz", frequency));
    ima_.g4.repetition_frequency = static_cast<float>(frequency);
    if (frequency != 0) ima_.g1.spacing.t = static_cast<float>(1 / frequency);
}

bool Parser::Apply_Resolution(const Record& record) {
    if (record.volume() != 0 || !record.value.has(0, 2)) return true;
    const int count = record.value.i16(0);
    const std::string text = String_Format("%d pixels", count);
    switch (record.axis()) {
        case Columns: List(record, "horiz. resolution", text); return Image_Set_Size(context_, ima_, count, ima_.y);
        case Rows: List(record, "vert. resolution", text); return Image_Set_Size(context_, ima_, ima_.x, count);
        case Slices:
            List(record, "depth resolution", text);
            if (!Image_Set_Size(context_, ima_, ima_.x, ima_.y, count)) return false;
            Progress_Range(5 * count);
            return true;
        default: List_Length(record); return true;
    }
}

void Parser::Apply_Voxel_Size(const Record& record) {
    if (!record.value.has(0, 8)) return;
    const auto size = static_cast<float>(record.value.f64(0) * Millimetres_Per_Metre);
    Error_Fct(context_, Level::Trace_2, "--> %s ", Hex_Groups(record.value, 8).c_str());
    List(record, "voxel dimensions", String_Format("%f mm", size));
    if (record.volume() != 0) return;
    ima_.g1.spacing = {size, size, size, ima_.g1.spacing.t};
    ima_.image_flags |= Image_Flag::Directions_Given;
    Set_Ultrasound_Directions(ima_);
}

void Parser::Apply_Offset(const Record& record) {
    if (!record.value.has(0, 8)) return;
    Image_Group_Study& g1 = ima_.g1;
    const double voxels = record.value.f64(0);
    const float length = Voxels_To_Length(voxels, g1.spacing.x);
    List(record, String_Format("[%04x]", static_cast<unsigned>(record.value_at)).c_str(),
         String_Format("offset = %-f * %-f = %-f", voxels, Voxels_To_Length(1, g1.spacing.x), length));
    switch (record.element) {
        case First_Axis: g1.position.x = length; break;
        case Second_Axis: g1.aux_float = Voxels_To_Length(voxels, g1.spacing.y); break;
        case Shift_From: shift_from_ = length; break;
        case Shift_To:
            if (shift_from_ == 0 || length == 0) break;
            g1.position.x = Origin_If_Unset(g1.position).x - (length - shift_from_);
            g1.aux_float += length - shift_from_;
            break;
        default: break;
    }
}

void Parser::Apply_Sweep(const Record& record) {
    const int count = record.length / 8;
    if (record.volume() != 0 || count == 0) return;
    if (record.axis() != Sweep_Z && record.axis() != Sweep_Y) return List_Length(record);
    const auto value = [&](int index) { return record.value.f64(8 * std::clamp(index, 0, count - 1)); };
    List(record, "sweep",
         String_Format("%d values %-f %-f ... %-f %-f", count, value(0), value(1), value(count - 2), value(count - 1)));

    // Nothing names the unit: no sweep turns by half a circle, and none moves by only a third of a millimetre.
    const bool in_radians = std::abs(value(count - 1) - value(0)) < double{std::numbers::pi_v<float>};
    const auto converted = [&](int index) {
        return in_radians ? value(index) * Degrees_Per_Radian : value(index) / 10;
    };
    const bool along_z = record.axis() == Sweep_Z;
    const double from = converted(along_z ? 0 : count - 1);
    const double to = converted(along_z ? count - 1 : 0);
    const double step = count > 1 ? (to - from) / (count - 1) : 0;
    List(record, "sweep", String_Format("from %-f to %-f %s (inc:%-f)", from, to, in_radians ? "deg" : "mm", step));

    Image_Group_Study& g1 = ima_.g1;
    (along_z ? g1.position.z : g1.position.y) = static_cast<float>(from);
    if (count > 1) (along_z ? g1.spacing.z : g1.spacing.y) = static_cast<float>(step);
    if (along_z) {
        g1.orient_code = in_radians ? Z_In_Angles : Z_In_Distances;
        return;
    }
    if (!in_radians) g1.orient_code = Y_In_Distances;
    Error_Fct(context_, Level::Trace_1, "x: %.2f %.4f", g1.position.x, g1.spacing.x);
    Error_Fct(context_, Level::Trace_1, "y: %.2f %.4f", g1.position.y, g1.spacing.y);
}

void Parser::Apply_Voxels(const Record& record) {
    List(record, "voxel data", String_Format("%d bytes", record.length));
    if (++data_sets_ > 1) return;
    ima_.ima_offset = static_cast<int32_t>(record.value_at);
    voxel_bytes_ = record.length;

    const int64_t voxels = Image_Frame_Pixels(ima_) * ima_.z;
    Error_Fct(context_, Level::Trace_2, "length:%d /vs/ %dx%dx%dx%d = %lld", record.length, ima_.x, ima_.y, ima_.z,
              ima_.g2.pix_size, static_cast<long long>(voxels));
    for (const uint16_t bits : {8, 16, 32}) {
        if (voxels != 0 && record.length == voxels * bits / 8) Image_Set_Bits(ima_, bits, bits, false);
    }
}

bool Parser::Finish() {
    Dump_Heading(context_, "------- End of Data ---------");
    ima_.g1.series_in_study = 1;
    if (data_sets_ > 1) {
        Report_Warning(context_, "This file contain " MARK_BLUE "%d" MARK_BLACK " datasets", data_sets_);
        Error_Fct(context_, Warning_Level, "\t\t" MARK_BOLD " We only used the first one.");
    }
    // Compressed voxels are refused at the pixel read, which names the compression.
    if (!Is_Plain(ima_.g2.storage_kind)) return true;
    if (data_sets_ == 0) return Report_Error(context_, "No voxel data in the \"Kretz File\"");
    Confine_Voxels(ima_, voxel_bytes_);
    return true;
}

}  // namespace

bool KretzFile_Read_Header_2(Window_Handle context, Input& input, int64_t base, Image_Header& ima) {
    const auto signature = input.Read(std::ssize(File_Start));
    if (!signature) return false;
    if (!signature->matches(0, File_Start)) return Report_Error(context, "Expecting \"Kretz File\" data!");

    Dump_Heading(context, "------- Kretz File 1.0 ---------");
    Parser parser(context, input, ima);
    return parser.Read_Records(base + std::ssize(File_Start)) && parser.Finish();
}

bool KretzFile_Read_Volume(Window_Handle context, Input& input, int64_t base, Image_Header& ima) {
    if (!KretzFile_Read_Header_2(context, input, base, ima)) return false;
    Set_Ultrasound_Region(ima);
    return true;
}

bool KretzFile_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Set_Ultrasound_Defaults(ima);
    ima.ima_offset = 0;
    auto input = Image_Open(context, ima);
    return input && KretzFile_Read_Volume(context, *input, 0, ima);
}

namespace {

using enum Format_Code;

bool Refuse_Compressed_Kretz(Window_Handle context, Image_Header& ima) {
    const auto detail = [&](const char* label, const char* value) {
        Error_Fct(context, Error_Level, "\t " MARK_BOLD " %s: " MARK_BLUE "%s", label, value);
    };
    Error_Fct(context, Error_Level, ERROR_HEADING " No compression supported!");
    detail("Format", "Kretzfile");
    if (!ima.name.empty()) detail("File", ima.name.c_str());
    detail("Compression", ima.g2.storage_kind == Storage_Kind::Format_Own ? "Lossy" : "Lossless");
    return false;
}

constexpr Format_Row Kretz_Rows[] = {
    {Kretz, KretzFile_Read_Header, Refuse_Compressed_Kretz},
};

constexpr Signature Kretz_Signatures[] = {
    {Head::Short, Kretz, 0, File_Start},
};

}  // namespace

constexpr Format_Entry Kretz_Format = {Kretz_Rows, Kretz_Signatures};

}  // namespace pelm
