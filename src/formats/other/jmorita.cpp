#include "formats/other/jmorita.h"

#include <algorithm>
#include <utility>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "foundation/xml.h"

namespace pelm {
namespace {

constexpr int Key_Block_At = 25;
constexpr int Key_Block_Size = 4096;

// The marker is followed by the first and last index of the slices, the rows and the columns, and then by the pixels.
constexpr std::string_view Array_Marker = "CArray3D";
constexpr int Array_Header_Size = 32;

constexpr int Comment_1_Size = 256;
constexpr int Comment_2_Size = 768;

constexpr int32_t Fill_Value = 32768;

// ---- The key block ----

struct Integer_Key {
    const char* key;
    const char* label;
    void (*store)(Image_Header&, int32_t) = nullptr;
    const char* unit = "";
};
constexpr Integer_Key Bounds[] = {
    {"XMin", "X Min ="}, {"XMax", "X Max ="}, {"YMin", "Y Min ="},
    {"YMax", "Y Max ="}, {"ZMin", "Z Min ="}, {"ZMax", "Z Max ="},
};
constexpr Integer_Key Settings[] = {
    {"tfSystemV2HuSlope", "Slope =", [](Image_Header& ima, int32_t n) { ima.g2.window_width = n; }},
    {"tfSystemV2HuIntercept", "Intercept =", [](Image_Header& ima, int32_t n) { ima.g2.window_center = n; }},
    {"tfmaTubeCurrent",
     "Tube Current =", [](Image_Header& ima, int32_t n) { ima.g4.tube_current = static_cast<float>(n); }, " (ma)"},
    {"tfkvTubeVoltage", "Tube Voltage =", [](Image_Header& ima, int32_t n) { ima.g4.kvp = static_cast<float>(n); },
     " (Kv)"},
};

struct Geometry_Key {
    const char* key;
    const char* label;
    Vect Image_Group_Study::*vector;
    float Vect::*component;
    float scale = 1;
};
constexpr Geometry_Key Geometry[] = {
    {"tfXLen", "X org =", &Image_Group_Study::position, &Vect::x, -0.5F},
    {"tfYLen", "Y org =", &Image_Group_Study::position, &Vect::y, -0.5F},
    {"tfZLen", "Z org =", &Image_Group_Study::position, &Vect::z, -0.5F},
    // The slices are sagittal: they follow each other along X, and their rows run along Z.
    {"tfXGridSize", "X inc =", &Image_Group_Study::spacing, &Vect::z},
    {"tfYGridSize", "Y inc =", &Image_Group_Study::spacing, &Vect::y},
    {"tfZGridSize", "Z inc =", &Image_Group_Study::spacing, &Vect::x},
};

void Read_Integers(std::string_view text, std::span<const Integer_Key> keys, Image_Header& ima) {
    for (const Integer_Key& key : keys) {
        const auto value = XML_Value_Get(text, key.key);
        if (!value) continue;
        const int32_t number = To_Int(String_Unquote(*value));
        if (key.store) key.store(ima, number);
        Dump_Value(Main_Window, {}, key.label, "%d%s", number, key.unit);
    }
}

void Read_Geometry(std::string_view text, Image_Header& ima) {
    for (const Geometry_Key& key : Geometry) {
        const auto value = XML_Value_Get(text, key.key);
        if (!value) continue;
        const float number = key.scale * To_Float(String_Unquote(*value));
        ima.g1.*key.vector.*key.component = number;
        Dump_Value(Main_Window, {}, key.label, "%.3f", number);
    }
}

/// The offset of the pixels from the start of the block. Without a marker it is 0 and the record gets no size.
std::optional<int> JMorita_Read_Volume_Keys(Window_Handle context, const Bytes& block, Image_Header& ima) {
    // The keys stand before the marker; what follows its array header is pixels.
    const size_t found = block.chars().find(Array_Marker);
    const bool has_marker =
        found != std::string_view::npos && std::cmp_less_equal(found + Array_Header_Size, block.size());
    const std::string text = Before_Nul(block.chars().substr(0, has_marker ? found : block.chars().size()));
    Read_Integers(text, Bounds, ima);
    Read_Geometry(text, ima);
    Read_Integers(text, Settings, ima);
    if (const auto filter = XML_Value_Get(text, "strReconstructionFilterId")) ima.g4.filter = *filter;

    if (!has_marker) return 0;
    const auto marker = static_cast<int>(found);
    const auto count = [&](int axis) {
        const int64_t at = marker + std::ssize(Array_Marker) + 8 * axis;
        return int64_t{block.i32(at + 4)} - block.i32(at) + 1;
    };
    if (!Image_Set_Size(context, ima, count(2), count(1), count(0))) return std::nullopt;
    Error_Fct(context, Level::Trace_1, "x/y/z = %d, %d %d", ima.x, ima.y, ima.z);
    return marker + Array_Header_Size;
}

// ---- The companion files ----

enum Source : unsigned { Comment_1 = 1, Comment_2 = 2, Ver_Ctrl = 4, Anywhere = 7 };

struct Number_Item {
    std::string_view prefix;
    unsigned sources;
    const char* label;
    void (*store)(Image_Header&, float);
};
constexpr Number_Item Number_Items[] = {
    {"kV:", Anywhere, "kV", [](Image_Header& ima, float v) { ima.g4.kvp = v; }},
    {"mA:", Anywhere, "mA", [](Image_Header& ima, float v) { ima.g4.tube_current = v; }},
    {"FOD:", Comment_1 | Ver_Ctrl, "FOD", [](Image_Header& ima, float v) { ima.g4.distance_source_patient = v; }},
    {"FDD:", Comment_1 | Ver_Ctrl, "FDD", [](Image_Header& ima, float v) { ima.g4.distance_source_detector = v; }},
    {"EXPTIME:", Anywhere, "Exp time", [](Image_Header& ima, float v) { ima.g1.spacing.t = v; }},
    {"VOLUME_RADIUS:", Comment_2, "Vol radius", [](Image_Header& ima, float v) { ima.g1.image_extent = v; }},
};

struct Quoted_Item {
    std::string_view prefix;
    const char* label;
    void (*store)(Image_Header&, std::string_view);
};
constexpr Quoted_Item Quoted_Items[] = {
    {"Ver = ", "Version", [](Image_Header& ima, std::string_view v) { Set_If_Empty(ima.g4.software_version, v); }},
    {"PatientID = ", "Patient ID", [](Image_Header& ima, std::string_view v) { Set_If_Empty(ima.g3.patient_ID, v); }},
    {"PatientStdFamilyName = ", "Family name",
     [](Image_Header& ima, std::string_view v) { Make_Pelm_Name(ima.g3.patient_name, v); }},
    {"PatientStdGivenName = ", "Given name",
     [](Image_Header& ima, std::string_view v) { Make_Pelm_Name(ima.g3.patient_name, {}, v); }},
};

/// What stands between the quotes behind `prefix`, if the item begins with that.
std::optional<std::string> Quoted_Value(std::string_view item, std::string_view prefix) {
    if (!item.starts_with(prefix)) return std::nullopt;
    item.remove_prefix(std::min(prefix.size() + 1, item.size()));
    return std::string(item.substr(0, item.find('"')));
}

void Set_Photo_Date(const std::string& value, Image_Group_Study& g1) {
    const std::string date = value.substr(0, 8);
    const std::string time = value.substr(date.size());
    Pelm_Date_Set_Str(g1.series_date, date, "yyyymmdd");
    Pelm_Time_Set_Str(g1.series_time, time, "hhmmssff");
    g1.image_date = g1.series_date;
    g1.image_time = g1.series_time;
    Error_Fct(Main_Window, Level::Trace_1, "--> date = %s = (%s)", value.c_str(),
              Pelm_Date_Time_To_Str(g1.series_date, g1.series_time).c_str());
}

void Apply_Text_Item(std::string_view item, Image_Header& ima) {
    constexpr std::string_view Filter = "RECON_FILTER:";
    for (const Quoted_Item& row : Quoted_Items) {
        const auto value = Quoted_Value(item, row.prefix);
        if (!value) continue;
        row.store(ima, *value);
        Error_Fct(Main_Window, Level::Trace_1, "--> %s = %s", row.label, value->c_str());
    }
    if (const auto value = Quoted_Value(item, "PhotoDate = ")) Set_Photo_Date(*value, ima.g1);
    if (item.starts_with(Filter)) {
        const std::string value(item.substr(Filter.size()));
        Set_If_Empty(ima.g4.filter, value);
        Error_Fct(Main_Window, Level::Trace_1, "--> filter = %s", value.c_str());
    }
}

void Apply_Items(const std::string& text, std::string_view separators, Source source, const char* label,
                 Image_Header& ima) {
    for (const std::string_view item : Split_Words(text, separators)) {
        Dump_Value(Main_Window, {}, label, "%s", std::string(item).c_str());
        if (source == Ver_Ctrl) Apply_Text_Item(item, ima);
        for (const Number_Item& row : Number_Items) {
            if (!(row.sources & source) || !item.starts_with(row.prefix)) continue;
            const float value = To_Float(item.substr(row.prefix.size()));
            row.store(ima, value);
            Error_Fct(Main_Window, Level::Trace_1, "--> %s = %.2f", row.label, value);
        }
    }
}

bool JMorita_Read_Comment(Input& input, Image_Header& ima) {
    const auto first = input.Read(Comment_1_Size);
    const auto second = first ? input.Read(Comment_2_Size) : std::nullopt;
    if (!second) return false;
    Apply_Items(Before_Nul(first->chars()), "@", Comment_1, "comment 1:", ima);
    Apply_Items(Before_Nul(second->chars()), "\r\n", Comment_2, "comment 2:", ima);
    return true;
}

bool JMorita_Read_Ver_Ctrl(Input& input, Image_Header& ima) {
    const auto text = input.Read_Rest();
    if (text) Apply_Items(Before_Nul(text->chars()), "@\r\n", Ver_Ctrl, "ver_ctrl:", ima);
    return text.has_value();
}

/// A companion may be absent, but not unreadable.
bool Read_Companion(Window_Handle context, const char* name, bool (*read)(Input&, Image_Header&), Image_Header& ima) {
    const auto path = File_Find(ima.path + "../" + name);
    if (!path) return true;
    Dump_Heading(context, String_Format("----- ----- J.Morita \"%s\" Header ----- -----", name));
    auto input = Image_File_Open(context, *path);
    return input && read(*input, ima);
}

void Set_Defaults(Image_Header& ima) {
    ima.x = ima.y = 0;
    ima.z = ima.t = 1;
    ima.modality = Modality::CT;
    ima.scan_type = Scan_Type::Sagittal;
    ima.image_flags |= Image_Flag::Directions_Given | Image_Flag::Trusted_Pixels;
    ima.g1.direction_h = {0, 0, 1};
    ima.g1.direction_v = {0, 1, 0};
    Image_Set_Bits(ima, 16, 16, true);
    ima.g2.pix_fill = Fill_Value;
    ima.g3.patient_position = Patient_Position::Supine;
    ima.g3.patient_entry = Patient_Entry::Head_First;
    Set_If_Empty(ima.g4.manufacturer, "J.Morita");
}

}  // namespace

bool JMorita_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Set_Defaults(ima);
    auto input = Image_Open(context, ima);
    // The marker is looked for in a block of fixed size, which a small volume need not fill.
    const auto block = input && input->Seek(Key_Block_At) ? input->Read_Up_To(Key_Block_Size) : std::nullopt;
    const auto pixels_at = block ? JMorita_Read_Volume_Keys(context, *block, ima) : std::nullopt;
    if (!pixels_at) return false;
    ima.ima_offset = Key_Block_At + *pixels_at;
    if (!input->Seek(ima.ima_offset)) return false;  // the rest of the block was read only to find the marker

    if (ima.input_kind != Input_Kind::File) return true;  // no folder to look in
    return Read_Companion(context, "comment.dat", JMorita_Read_Comment, ima) &&
           Read_Companion(context, "ver_ctrl.txt", JMorita_Read_Ver_Ctrl, ima);
}

namespace {

using enum Format_Code;
using namespace std::string_view_literals;

constexpr Format_Row JMorita_Rows[] = {
    {JMorita, JMorita_Read_Header, Nothing_To_Prepare},
};

constexpr Signature JMorita_Signatures[] = {
    {Head::Short, JMorita, 0, "\x11\0\0\0JmVolumeVersion"sv},
};

}  // namespace

constexpr Format_Entry JMorita_Format = {JMorita_Rows, JMorita_Signatures};

}  // namespace pelm
