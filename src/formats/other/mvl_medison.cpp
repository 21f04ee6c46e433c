#include "formats/other/mvl_medison.h"

#include <algorithm>

#include "formats/common/checks.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/tables.h"
#include "formats/common/ultrasound.h"
#include "foundation/format.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

// The file's first byte is the scan code. Every section begins with 4 bytes and as many 32-bit integers as that code.
constexpr int Cartesian_Code = 3;
constexpr int Largest_Code = 65;  // a larger one would push the probe's table out of its section
constexpr int Table_At(int code) { return 4 + 4 * code; }

constexpr auto Sector_Axes = Orient_Code{0x5648};
constexpr float Default_Spacing = 0.3977F;

/// A section that is a table of doubles. It is named after its offset.
struct Section {
    int offset;
    int size;
    int count;
};
constexpr Section Volume_Section{0x0000, 768, 61};
constexpr Section Probe_Section{0x2B60, 512, 31};
constexpr Section Unused_Section{0x4000, 1056, 128};
constexpr int Text_Section_At = 0x4408, Text_Section_Size = 447;
constexpr int Sweep_Section_At = 0x6000;

enum Volume_Index { Increment = 16, Slices = 58, First_Count = 59, Second_Count = 60 };
enum Probe_Index { Abdominal_Constant = 2, Z_Offset = 4, Thickness = 6 };

/// A double is listed when it is not 0, unless its label says otherwise.
struct Label {
    enum Shown { When_Set, Always, As_Integer };
    int index;
    const char* text;
    Shown shown = When_Set;
};
constexpr Label Probe_Labels[] = {
    {0, "frame size", Label::As_Integer},
    {Abdominal_Constant, "Abdominal Constant? (mm)"},
    {3, "Image Offset? (mm)"},
    {Z_Offset, "Z Offset? (mm)"},
    {5, "dataset size", Label::As_Integer},
    {Thickness, "Thickness? (mm)"},
    {8, "? (mm)"},
};

constexpr int Study_ID_At = 0, Patient_Name_At = 65, Description_At = 130, Text_Width = 65;
constexpr int Scan_Date_At = 358, Scan_Time_At = Scan_Date_At + 9;
constexpr Dump_Field Text_Fields[] = {
    {Study_ID_At, field::Text(Text_Width), "4408 [000]:", "%s Study ID"},
    {Patient_Name_At, field::Text(Text_Width), "4408 [001]:", "%s Patient name"},
    {Description_At, field::Text(Text_Width), "4408 [002]:", "%s Study Description"},
    {195, field::Text(Text_Width), "4408 [003]:"},
    {260, field::Text(Text_Width), "4408 [004]:"},
    {325, field::Text(33), "4408 [005]:", "%s Medison string"},
    {Scan_Date_At, field::Text(57), "4408 [006]:", "%s Scan Date"},
    {415, field::Text(32), "4408 [007]:"},
};

double Entry(const Bytes& table, int index) { return table.f64(int64_t{8} * index); }

void Dump_Section(Window_Handle context, int offset) {
    Dump_Heading(context, String_Format("--- Section %04X ---", offset));
}

void Dump_Doubles(Window_Handle context, const Section& section, const Bytes& table, std::span<const Label> labels) {
    if (!Dump_Wanted()) return;
    for (int i = 0; i < section.count && table.has(8 * i, 8); ++i) {
        const Label* found = Find_Row(labels, i, &Label::index);
        const Label label = found ? *found : Label{i, ""};
        const double value = Entry(table, i);
        const std::string place = String_Format("%04X [%03d]:", section.offset, i);
        if (label.shown == Label::As_Integer) {
            Dump_Value(context, {}, place, "%10d %s", Saturate<int32_t>(value), label.text);
        } else if (label.shown == Label::Always || value != 0) {
            Dump_Value(context, {}, place, "%10.5f %s", value, label.text);
        }
    }
}

/// Reads and lists a section after the first, and gives its table.
std::optional<Bytes> Read_Table(Input& input, const Section& section, int code, std::span<const Label> labels) {
    Dump_Section(input.Context(), section.offset);
    const auto block = input.Read_At(section.offset, section.size);
    if (!block) return std::nullopt;
    const Bytes table = block->from(Table_At(code));
    Dump_Doubles(input.Context(), section, table, labels);
    return table;
}

void Dump_Volume_Section(Window_Handle context, const Bytes& block, int code) {
    Dump_Value(context, {}, "Code:", "%d (3=Cartesian)", code);
    for (int i = 0; i < code; ++i) Error_Fct(context, Header_Dump_Level, "[%d]: %d", i, block.i32(4 + 4 * i));
    for (int i = 0; i < Volume_Section.count; ++i) {
        const int at = Table_At(code) + 8 * i;
        const auto byte = [&](int n) { return block.u8(at + n); };
        Error_Fct(context, Level::Trace_3, "[%08x] %02x %02x %02x %02x  %02x %02x %02x %02x", at, byte(0), byte(1),
                  byte(2), byte(3), byte(4), byte(5), byte(6), byte(7));
    }
    const Label labels[] = {
        {Increment, "inc"},
        {31, "Real Width", Label::Always},
        {32, "Real Height", Label::Always},
        {33, "Real Depth", Label::Always},
        {Slices, "z", Label::Always},
        {First_Count, code == Cartesian_Code ? "x" : "y", Label::Always},
        {Second_Count, code == Cartesian_Code ? "y" : "x", Label::Always},
    };
    Dump_Doubles(context, Volume_Section, block.from(Table_At(code)), labels);
}

bool Apply_Volume_Table(Window_Handle context, const Bytes& table, int code, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    const double spacing = Entry(table, Increment) != 0 ? Entry(table, Increment) : Default_Spacing;
    g1.spacing = {spacing, spacing, spacing, g1.spacing.t};

    double x = Entry(table, First_Count);
    double y = Entry(table, Second_Count);
    const double z = Entry(table, Slices);
    if (code == Cartesian_Code) {
        g1.direction_h = {0, 1, 0};
        g1.direction_v = {0, 0, -1};
    } else {
        Set_Ultrasound_Directions(ima);
        g1.orient_code |= Sector_Axes;
        std::swap(x, y);
    }
    // What is no number at all becomes 0.
    if (!Image_Set_Size(context, ima, Saturate<int64_t>(x), Saturate<int64_t>(y), Saturate<int64_t>(z))) return false;
    return Require_Nonzero_Size(context, ima);
}

void Apply_Probe_Table(const Bytes& table, Image_Header& ima) {
    const auto value = [&](int index) { return static_cast<float>(Entry(table, index)); };
    if (value(Abdominal_Constant) != 0) ima.g1.aux_float = -value(Abdominal_Constant);
    if (value(Z_Offset) != 0) ima.g1.position.x = value(Z_Offset);
    if (value(Thickness) != 0 && ima.x > 1) ima.g1.spacing.x = value(Thickness) / static_cast<float>(ima.x - 1);
}

bool Read_Texts(Input& input, int code, Image_Header& ima) {
    Dump_Section(input.Context(), Text_Section_At);
    const auto texts = input.Read_At(Text_Section_At + Table_At(code), Text_Section_Size);
    if (!texts) return false;
    Dump_Table(input.Context(), *texts, Text_Fields);
    ima.g1.study_ID = texts->text(Study_ID_At, Text_Width);
    Set_Name(ima.g3.write().patient_name, *texts, Patient_Name_At, Text_Width);
    ima.g1.study_comment = texts->text(Description_At, Text_Width);
    Pelm_Date_Set_Str(ima.g1.study_date, texts->text(Scan_Date_At, 8), "yyyymmdd");
    Pelm_Time_Set_Str(ima.g1.study_time, texts->text(Scan_Time_At, 6), "hhmmss");
    return true;
}

/// A resolution, then the angle of each of `count` lines in radians.
bool Read_Sweep(Input& input, char axis, int count, float& position, float& spacing) {
    const auto table = input.Read(8 * (count + 1));
    if (!table) return false;
    const double first = Entry(*table, 1);
    position = static_cast<float>(first * Degrees_Per_Radian);
    if (count > 1) spacing = static_cast<float>((Entry(*table, count) - first) / (count - 1) * Degrees_Per_Radian);

    Error_Fct(input.Context(), Header_Dump_Level, "%c: rez = %.2f", axis, Entry(*table, 0));
    Error_Fct(input.Context(), Header_Dump_Level, "%c: org = %.5f", axis, axis == 'Z' ? position + 180 : position);
    Error_Fct(input.Context(), Header_Dump_Level, "%c: inc = %.8f", axis, spacing);
    return true;
}

bool Read_Sweep_Section(Input& input, int code, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    Dump_Section(input.Context(), Sweep_Section_At);
    if (!input.Seek(Sweep_Section_At + Table_At(code))) return false;
    if (code != Cartesian_Code && !(Read_Sweep(input, 'Y', ima.y, g1.position.y, g1.spacing.y) &&
                                    Read_Sweep(input, 'Z', ima.z, g1.position.z, g1.spacing.z))) {
        return false;
    }
    const auto data_size = input.Read(8);
    if (!data_size) return false;
    Error_Fct(input.Context(), Header_Dump_Level, "Size =   %10d", Saturate<int32_t>(data_size->f64(0)));
    Dump_Heading(input.Context(), "--- ------ ---- ---");
    return Image_Set_Offset(input.Context(), ima, input.Position());
}

bool MVL_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ MVL Medison Header ------ ------");
    Set_Ultrasound_Defaults(ima);
    ima.image_flags |= Image_Flag::Directions_Given;

    Dump_Section(context, Volume_Section.offset);
    const auto block = input.Read(Volume_Section.size);
    if (!block) return false;
    const int code = block->i8(0);
    if (code < 0 || code > Largest_Code) {
        return Report_Error(context, "Invalid MVL scan code (" MARK_BLUE "%d" MARK_BLACK ")", code);
    }
    Dump_Volume_Section(context, *block, code);
    if (!Apply_Volume_Table(context, block->from(Table_At(code)), code, ima)) return false;

    const auto probe = Read_Table(input, Probe_Section, code, Probe_Labels);
    if (!probe) return false;
    Apply_Probe_Table(*probe, ima);
    return Read_Table(input, Unused_Section, code, {}) && Read_Texts(input, code, ima) &&
           Read_Sweep_Section(input, code, ima);
}

}  // namespace

bool MVL_Medison_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    if (!input || !MVL_Read_Header_2(context, *input, ima)) return false;
    if (!Is_Sector_Volume(ima)) {
        ima.image_flags |= Position_Is_Centre;
    }
    Set_Ultrasound_Region(ima);
    return true;
}

namespace {

using enum Format_Code;

constexpr Format_Row MVL_Medison_Rows[] = {
    {MVL_Medison, MVL_Medison_Read_Header},
};

}  // namespace

constexpr Format_Entry MVL_Medison_Format = {MVL_Medison_Rows};

namespace {

/// Where a Medison MVL file names its maker: behind a table whose length is the file's first byte.
constexpr std::string_view Medison_Name{"Medison\0", 8};
constexpr int64_t Medison_Name_At(uint8_t first_byte) { return 4 * first_byte + 17745; }

}  // namespace

bool MVL_Medison_Could_Be(const Input& input, const Bytes& head) {
    return input.Has(Medison_Name_At(head.u8(0)), std::ssize(Medison_Name));
}

Format_Verdict MVL_Medison_Detect(Input& input) {
    const auto first = input.Read_At(0, 1);
    if (!first) return Format_Code::None;
    const int64_t at = Medison_Name_At(first->u8(0));
    if (!input.Has(at, std::ssize(Medison_Name))) return std::nullopt;
    const auto name = input.Read_At(at, std::ssize(Medison_Name));
    if (!name) return Format_Code::None;
    return name->matches(0, Medison_Name) ? Format_Verdict(Format_Code::MVL_Medison) : std::nullopt;
}

}  // namespace pelm
