#include "formats/vendors/fonar.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <numbers>
#include <vector>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/text_header.h"
#include "formats/common/units.h"
#include "foundation/files.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/header_copy.h"

namespace pelm {
namespace {

using namespace field;

// A record is its length, its tag and a body. Offsets count from the tag.
constexpr int Length_Size = 2;
constexpr int Tag_Size = 6;

/// Patient and scan records are applied to every series, so their number bounds the time that a file can take.
constexpr size_t Most_Series = 1024;
constexpr int Series_Number_Step = 100;

struct Slice {
    Vect position;
    int64_t size;  ///< of its pixels, in bytes
    bool is_pilot;
};

/// What is known while the records are read.
struct Walk {
    Window_Handle context;
    Header_List& list;
    std::vector<std::vector<Slice>> series = {};  ///< in step with `list` from the first slice on
    std::pair<int, int> angles = {};              ///< of the latest slice
};

constexpr Dump_Style Style{.label_width = -22};

void Dump_Text(const Walk& walk, const char* label, const Bytes& record, int at, int width) {
    if (!record.has(at, width)) return;
    Dump_Value(walk.context, Style, label, "%-*s", width, record.text(at, width).c_str());
}

// ---- Index ----

constexpr int Version_At = 16;
constexpr int Version_Size = 5;

bool Fonar_Read_Index(Walk& walk, const Bytes& record) {
    constexpr int Directory_At = 50, Entry_Size = 20, Entry_Used = 18;
    Dump_Text(walk, "Software version:", record, Version_At, Version_Size);
    Set_If_Empty(walk.list.front().g4.software_version, record.trimmed(Version_At, Version_Size));

    Error_Fct(walk.context, Header_Dump_Level, "Available headers are:");
    for (int at = Directory_At; record.has(at, Entry_Used) && record.matches(at, "!"); at += Entry_Size) {
        Error_Fct(walk.context, Header_Dump_Level, " --> %s:  nb:%d  first:%04X last:%04X size:%04X",
                  record.text(at, Tag_Size).c_str(), record.i16(at + 6), record.u16(at + 10), record.u16(at + 14),
                  record.u16(at + 16));
    }
    return true;
}

// ---- Patient and scan ----

/// A text, and where it goes in every series.
struct Series_Text {
    const char* label;
    int at;
    int width;
    void (*set)(Image_Header& ima, const std::string& text) = nullptr;
};

void Set_Patient(Image_Header& ima, const std::string& text) {
    Make_Pelm_Name_From_Str(ima.g3.write().patient_name, text);
}
void Set_Physician(Image_Header& ima, const std::string& text) {
    Make_Pelm_Name_From_Str(ima.g3.write().physician_name, text);
}
void Set_Examiner(Image_Header& ima, const std::string& text) {
    Make_Pelm_Name_From_Str(ima.g3.write().radiologist_name, text);
}
void Set_ID(Image_Header& ima, const std::string& text) { Set_If_Empty(ima.g3.write().patient_ID, text); }
void Set_Sex(Image_Header& ima, const std::string& text) { ima.g3.write().patient_sex = text[0]; }
void Set_Study_Comment(Image_Header& ima, const std::string& text) { Set_If_Empty(ima.g1.study_comment, text); }
void Set_Hospital(Image_Header& ima, const std::string& text) { Set_If_Empty(ima.g3.write().hospital_name, text); }
void Set_Model(Image_Header& ima, const std::string& text) { Set_If_Empty(ima.g4.model, text); }
void Set_Sequence(Image_Header& ima, const std::string& text) { Set_If_Empty(ima.g4.mr.write().pulse_seq, text); }
void Set_Series_Comment(Image_Header& ima, const std::string& text) { Set_If_Empty(ima.g1.series_comment, text); }
void Set_Coil(Image_Header& ima, const std::string& text) { Set_If_Empty(ima.g4.mr.write().receiving_coil, text); }

void Set_Birth_Date(Image_Header& ima, const std::string& text, const char* layout) {
    Set_If_Empty(ima.g3.write().birth_date, text, layout);
}

/// "01:30 PM" is 13:30, and "12:30 AM" is 00:30.
void Set_Series_Time(Image_Header& ima, const std::string& text) {
    const std::string half = text.size() > 6 ? text.substr(6) : "";
    const int hour = To_Int(text.substr(0, 2));
    std::string clock = text;
    if (half == "PM" || half == "AM") {
        clock = String_Format("%02d", (hour == 12 ? 0 : hour) + (half == "PM" ? 12 : 0)) + text.substr(2, 3);
    }
    Pelm_Time_Set_Str(ima.g1.series_time, clock, "hh:mm:ss");
}

/// The name of a protocol is followed by its timing.
void Set_Protocol(Image_Header& ima, const std::string& text) {
    Set_If_Empty(ima.g4.mr.write().sequence_variant, String_Trim(text.substr(0, text.find("TE"))));
}

constexpr int Protocol_Size = 40;
constexpr int Scan_02_Protocol_At = 104;

constexpr Series_Text Patient_00_Fields[] = {
    {"Patient name:", 14, 40, Set_Patient},
    {"Patient ID:", 54, 20, Set_ID},
    {"Birth date:", 74, 12, [](auto& ima, auto& text) { Set_Birth_Date(ima, text, "dd-ccc-yy"); }},
    {"Sex:", 86, 1, Set_Sex},
    {"Study comment:", 88, 30, Set_Study_Comment},
    {"Referring physician:", 118, 40, Set_Physician},
    {"Examining physician:", 148, 40, Set_Examiner},
    {"Hospital:", 178, 40, Set_Hospital},
    {"Scanner model:", 218, 16, Set_Model},
};
constexpr Series_Text Patient_03_Fields[] = {
    {"Patient name:", 14, 40, Set_Patient},
    {"Patient ID:", 84, 20, Set_ID},
    {"Birth date:", 149, 12, [](auto& ima, auto& text) { Set_Birth_Date(ima, text, "dd-ccc-yyyy"); }},
    {"Sex:", 161, 1, Set_Sex},
    {"Referring physician:", 263, 40, Set_Physician},
    {"Hospital:", 178, 40, Set_Hospital},
    {"Scanner model:", 373, 16, Set_Model},
    {"Study comment:", 484, 30, Set_Study_Comment},
};
constexpr Series_Text Scan_02_Fields[] = {
    {"Series date:", 24, 12, [](auto& ima, auto& text) { Pelm_Date_Set_Str(ima.g1.series_date, text, "dd-ccc-yy"); }},
    {"Series time:", 34, 10, Set_Series_Time},
    {"Series duration:", 44, 6},
    {"Pulse sequence:", 54, 16, Set_Sequence},
    {"Protocol:", Scan_02_Protocol_At, Protocol_Size},
    {"Series comment:", 194, 28, Set_Series_Comment},
    {"Receiving coil:", 256, 20, Set_Coil},
};
constexpr Series_Text Scan_03_Fields[] = {
    {"Series date:", 26, 12, [](auto& ima, auto& text) { Pelm_Date_Set_Str(ima.g1.series_date, text, "ccc-dd-yyyy"); }},
    {"Series time:", 38, 10, Set_Series_Time},
    {"Series duration:", 48, 6},
    {"Pulse sequence:", 58, 16, Set_Sequence},
    {"Protocol:", 108, Protocol_Size},
    {"Series comment:", 198, 28, Set_Series_Comment},
    {"Receiving coil:", 260, 20, Set_Coil},
};

/// These concern the pilot's own series alone.
constexpr Series_Text Pilot_02_Fields[] = {
    {"String  :", 116, 4},
    {"String  :", 130, 14},
    {"String  :", 154, 20},
    {"String  :", 174, 30},
    {"Pulse sequence:", 155, 16, [](auto& ima, auto& text) { ima.g4.mr.write().pulse_seq = text; }},
    {"Protocol:", 204, Protocol_Size, Set_Protocol},
    {"Smoothing:", 310, 22},
    {"Receiving coil:", 332, 20, [](auto& ima, auto& text) { ima.g4.mr.write().receiving_coil = text; }},
};

constexpr int End_Of(std::span<const Series_Text> fields) {
    int end = 0;
    for (const Series_Text& field : fields) end = std::max(end, field.at + field.width);
    return end;
}

bool Read_Texts(const Walk& walk, const Bytes& record, std::span<const Series_Text> fields,
                std::span<Image_Header> targets) {
    for (const Series_Text& field : fields) {
        Dump_Text(walk, field.label, record, field.at, field.width);
        if (!field.set) continue;
        const std::string text = record.trimmed(field.at, field.width);
        for (Image_Header& ima : targets) field.set(ima, text);
    }
    return true;
}

bool Fonar_Read_Patient_00(Walk& walk, const Bytes& record) {
    return Read_Texts(walk, record, Patient_00_Fields, walk.list);
}

bool Fonar_Read_Patient_03(Walk& walk, const Bytes& record) {
    return Read_Texts(walk, record, Patient_03_Fields, walk.list);
}

bool Fonar_Read_Scan_02(Walk& walk, const Bytes& record) {
    if (walk.list.size() > 1) Set_Protocol(walk.list[1], record.text(Scan_02_Protocol_At, Protocol_Size));
    return Read_Texts(walk, record, Scan_02_Fields, walk.list);
}

bool Fonar_Read_Scan_03(Walk& walk, const Bytes& record) { return Read_Texts(walk, record, Scan_03_Fields, walk.list); }

// ---- Slices ----

constexpr int Image_Number_At = 14;
constexpr int Field_Of_View_At = 22;  // cm
constexpr int Position_At = 26;
constexpr int Thickness_At = 38;
constexpr int Spacing_At = 42;
constexpr int Angles_At = 46;
constexpr int Columns_At = 50;
constexpr int Rows_At = 52;
constexpr int TE_At = 54;
constexpr int TR_At = 56;
constexpr int Top_Label_At = 76;
constexpr int Left_Label_At = 80;
constexpr int Label_Size = 2;
constexpr int Slice_Size = Left_Label_At + Label_Size;

std::optional<std::string> Number_Text(const Bytes& record, const Dump_Field& field) {
    const int at = field.offset;
    const std::string value = field.type.kind == Field_Type::Kind::Real
                                  ? String_Format("[%08X] %12.4f", record.u32(at), record.f32(at))
                                  : std::to_string(field.type.size == 2 ? record.i16(at) : record.i32(at));
    return String_Format("%04X = %s", at, value.c_str());
}

constexpr Dump_Field Number(int at, Field_Type type, const char* label) {
    return {.offset = at, .type = type, .label = label, .to_text = Number_Text};
}

constexpr Dump_Field Link_Fields[] = {Number(6, I32, "Previous image:"), Number(10, I32, "Next image:")};
constexpr Dump_Field Slice_Fields[] = {
    Number(Image_Number_At, I16, "Image number:"),
    Number(18, F32, "Pix Dim (1/x):"),
    Number(Field_Of_View_At, F32, "Field of view:"),
    Number(Position_At, F32, "Position x:"),
    Number(Position_At + 4, F32, "Position y:"),
    Number(Position_At + 8, F32, "Position z:"),
    Number(Thickness_At, F32, "Slice thickness:"),
    Number(Spacing_At, F32, "Slice spacing:"),
    Number(Angles_At, I16, "Angle 1:"),
    Number(Angles_At + 2, I16, "Angle 2:"),
    Number(Columns_At, I16, "Columns:"),
    Number(Rows_At, I16, "Rows:"),
    Number(TE_At, I16, "TE:"),
    Number(TR_At, I16, "TR:"),
    {Top_Label_At, Text(Label_Size), "Top label:"},
    {Left_Label_At, Text(Label_Size), "Left label:"},
    Number(84, F32, "?:"),
    Number(88, F32, "?:"),
    Number(92, I32, "?:"),
    Number(92, I16, "?:"),
    Number(94, I16, "?:"),
    Number(96, I32, "?:"),
    Number(96, I16, "?:"),
    Number(98, I16, "?:"),
};

void Dump_Slice(const Walk& walk, const Bytes& record, bool is_pilot) {
    if (!Dump_Wanted()) return;
    Dump_Heading(walk.context,
                 is_pilot ? "------------ pilot: ---------------"
                          : String_Format("------------ image: %d -------------", record.i16(Image_Number_At)));
    Error_Fct(walk.context, Header_Dump_Level, "ser:%zu ima:%zu", walk.series.size() - 1, walk.series.back().size());
    Dump_Table(walk.context, record.with_order(Byte_Order::Big), Link_Fields, Style);
    Dump_Table(walk.context, record, Slice_Fields, Style);
}

/// A label names the side of the patient at an edge of the image; a second letter, the side that the edge leans to.
struct Edge_Label {
    std::string_view key;
    Vect main;
    Vect lean = {};
};
constexpr Vect X{1, 0, 0}, Y{0, 1, 0}, Z{0, 0, 1};
constexpr Edge_Label Top_Labels[] = {
    {"AS", Y, -Z}, {"AI", Y, Z},  {"PS", -Y, -Z}, {"PI", -Y, Z}, {"SA", -Z, Y}, {"SP", -Z, -Y},
    {"IA", Z, Y},  {"IP", Z, -Y}, {"A", Y},       {"P", -Y},     {"S", -Z},     {"I", Z},
};
constexpr Edge_Label Left_Labels[] = {
    {"RA", X, Y},  {"RP", X, -Y},  {"LA", -X, Y}, {"LP", -X, -Y}, {"AR", Y, X}, {"AL", Y, -X},
    {"PR", -Y, X}, {"PL", -Y, -X}, {"R", X},      {"L", -X},      {"A", Y},     {"P", -Y},
};

void Fonar_Orientation(Window_Handle context, const Bytes& record, Image_Header& ima) {
    const int degrees = std::max(std::abs(record.i16(Angles_At) % 90), std::abs(record.i16(Angles_At + 2) % 90));
    const auto radians = static_cast<float>(degrees * std::numbers::pi / 180);
    const float high = std::max(std::sin(radians), std::cos(radians));
    const float low = std::min(std::sin(radians), std::cos(radians));
    Error_Fct(context, Level::Trace_1, "angle: %d, -> %.4f %.4f", degrees, high, low);

    const auto set = [&](Vect& direction, std::span<const Edge_Label> labels, int at) {
        const std::string text = record.text(at, Label_Size);
        const auto label = std::ranges::find_if(labels, [&](const auto& row) { return text.starts_with(row.key); });
        if (label == labels.end()) {
            Error_Fct(context, Warning_Level, WARNING_HEADING " Unrecognized orientation (%s)", text.c_str());
            return false;
        }
        direction = label->key.size() == 1 ? label->main : label->main * high + label->lean * low;
        return true;
    };
    if (set(ima.g1.direction_v, Top_Labels, Top_Label_At) && set(ima.g1.direction_h, Left_Labels, Left_Label_At)) {
        ima.image_flags |= Image_Flag::Directions_Given;
    }
}

/// A series takes the patient and the texts from the first one, and its geometry from its own first slice.
bool Start_Series(Walk& walk, const Bytes& record) {
    const size_t index = walk.series.size();
    Error_Fct(walk.context, Header_Dump_Level, "---- New series! (#%zu) ----", index);
    if (index == Most_Series) return Report_Error(walk.context, "Too many series in the Fonar header");
    if (index > 0 && !Pelm_Image_Header_Append_Copy(walk.context, walk.list)) return false;
    walk.series.emplace_back();

    Image_Header& ima = walk.list.back();
    Image_Group_Study& g1 = ima.g1;
    g1.series_num = Saturate<int32_t>(g1.series_num + Series_Number_Step * static_cast<int64_t>(index));
    ima.scan_type = Scan_Type::Axial;
    ima.image_flags &= ~Image_Flag::Directions_Given;
    g1.direction_h = g1.direction_v = Vect();
    g1.position = Unset_Position;

    g1.image_extent.x = g1.image_extent.y = record.f32(Field_Of_View_At) * Millimetres_Per_Centimetre;
    g1.voxel_size.z = record.f32(Thickness_At);
    g1.spacing.z = record.f32(Spacing_At);
    ima.g4.mr.write().echo_time = record.i16(TE_At);
    ima.g4.mr.write().repetition_time = record.i16(TR_At);
    Fonar_Orientation(walk.context, record, ima);
    return Image_Set_Size(walk.context, ima, record.i16(Columns_At), record.i16(Rows_At));
}

bool Fonar_Read_Slice(Walk& walk, const Bytes& record, bool is_pilot) {
    const int64_t columns = record.i16(Columns_At);
    const int64_t rows = record.i16(Rows_At);
    if (columns < 0 || rows < 0) return Report_Invalid_Resolution(walk.context, columns, rows, 1, 1);

    const std::pair<int, int> angles(record.i16(Angles_At), record.i16(Angles_At + 2));
    if ((walk.series.empty() || angles != walk.angles) && !Start_Series(walk, record)) return false;
    walk.angles = angles;
    Dump_Slice(walk, record, is_pilot);

    Vect position = Vect_At(record, Position_At);
    position.y = -position.y;
    walk.series.back().push_back({position, columns * rows * 2, is_pilot});
    if (is_pilot) {
        walk.list.back().g1.position = position;
        walk.list.back().scan_type |= Scan_Type::Scout;
    }
    return true;
}

bool Fonar_Read_Image_Slice(Walk& walk, const Bytes& record) { return Fonar_Read_Slice(walk, record, false); }
bool Fonar_Read_Pilot_03(Walk& walk, const Bytes& record) { return Fonar_Read_Slice(walk, record, true); }

bool Fonar_Read_Pilot_02(Walk& walk, const Bytes& record) {
    return Fonar_Read_Slice(walk, record, true) && Read_Texts(walk, record, Pilot_02_Fields, {&walk.list.back(), 1});
}

// ---- The file ----

struct Record_Kind {
    std::string_view key;
    bool (*read)(Walk& walk, const Bytes& record);
    int least_size;
    Byte_Order order = Byte_Order::Big;
};
constexpr Record_Kind Record_Kinds[] = {
    {"!IND00", Fonar_Read_Index, Version_At + Version_Size},
    {"!IND01", Fonar_Read_Index, Version_At + Version_Size},
    {"!PAT00", Fonar_Read_Patient_00, End_Of(Patient_00_Fields)},
    {"!PAT03", Fonar_Read_Patient_03, End_Of(Patient_03_Fields)},
    {"!SCN02", Fonar_Read_Scan_02, End_Of(Scan_02_Fields)},
    {"!SCN03", Fonar_Read_Scan_03, End_Of(Scan_03_Fields)},
    {"!SCT02", Fonar_Read_Pilot_02, End_Of(Pilot_02_Fields)},
    {"!SCT03", Fonar_Read_Pilot_03, Slice_Size, Byte_Order::Little},
    {"!IMG02", Fonar_Read_Image_Slice, Slice_Size},
    {"!IMG03", Fonar_Read_Image_Slice, Slice_Size, Byte_Order::Little},
};

/// Gives a series its slices, whose pixels lie at these offsets.
bool Set_Slices(Window_Handle context, Image_Header& ima, const std::vector<Slice>& slices,
                std::vector<int32_t> offsets) {
    if (slices.size() > 1 || !slices.front().is_pilot) {
        for (const Slice& slice : slices) ima.g1.org_vect.push_back(slice.position);
    }
    ima.ima_offset = offsets.front();

    // A pilot among other slices lies apart from them. Slices of unequal size could overlap if read one by one.
    const int64_t size = slices.front().size;
    const bool are_alike = std::ranges::all_of(slices, [&](const Slice& slice) { return slice.size == size; });
    const auto gap = std::ranges::adjacent_find(offsets, [&](int64_t a, int64_t b) { return b != a + size; });
    if (are_alike && gap != offsets.end()) ima.ima_offset_vect = std::move(offsets);
    return Image_Set_Size(context, ima, ima.x, ima.y, std::ssize(slices));
}

int64_t Pilot_Bytes(const std::vector<Slice>& slices) {
    int64_t total = 0;
    for (const Slice& slice : slices) total += slice.is_pilot ? slice.size : 0;
    return total;
}

/// The pixel file starts with the pilots, those of the last series first. The images follow in header order.
bool Place_Slices(const Walk& walk) {
    int64_t image_at = 0;
    for (const auto& slices : walk.series) image_at += Pilot_Bytes(slices);

    int64_t pilots_at = image_at;
    for (size_t index = 0; index < walk.series.size(); ++index) {
        const std::vector<Slice>& slices = walk.series[index];
        pilots_at -= Pilot_Bytes(slices);
        int64_t pilot_at = pilots_at;
        std::vector<int32_t> offsets;
        for (const Slice& slice : slices) {
            int64_t& at = slice.is_pilot ? pilot_at : image_at;
            const auto offset = Image_Checked_Offset(walk.context, at);
            if (!offset) return false;
            offsets.push_back(*offset);
            at += slice.size;
        }
        if (!Set_Slices(walk.context, walk.list[index], slices, std::move(offsets))) return false;
    }
    return true;
}

/// A broken record fails the whole file, because a pilot behind it would move the pixels of every series.
bool Fonar_Read_Header_2(Window_Handle context, const Bytes& header, Header_List& list) {
    Walk walk = {context, list};
    for (int64_t at = Length_Size; at - Length_Size < header.size();) {
        const bool has_tag = header.has(at, Tag_Size);
        const int length = has_tag ? header.i16(at - Length_Size) : 0;
        const int size = length - Length_Size;
        const Record_Kind* kind = has_tag ? Find_Keyword(Record_Kinds, header.text(at, Tag_Size)) : nullptr;
        if (!header.has(at, size) || size < (kind ? kind->least_size : Tag_Size)) {
            return Report_Error(context, "Invalid record length in the Fonar header (pos:%08" PRIX64 ")",
                                at - Length_Size);
        }
        if (!kind) {
            const std::string code = header.text(at, std::min<int64_t>(Tag_Size + 1, header.size() - at));
            Error_Fct(context, Warning_Level, WARNING_HEADING " Unrecognized code: %7.7s", code.c_str());
            Error_Fct(context, Warning_Level, "\t\t Please contact Pelmarinth");
        } else if (!kind->read(walk, header.sub(at, size).with_order(kind->order))) {
            return false;
        }
        at += length;
    }
    return Place_Slices(walk);
}

void Set_Defaults(Image_Header& ima) {
    ima.image_flags |= Position_Is_Centre;
    ima.x = ima.y = 256;
    ima.z = ima.t = 1;
    ima.modality = Modality::MR;
    ima.scan_type = Scan_Type::Axial;
    ima.ima_offset = 0;
    ima.g2.pix_signed = false;
    ima.g2.pix_size = 16;
    ima.g2.pix_swap = Byte_Order::Big;
    Set_If_Empty(ima.g4.manufacturer, "Fonar");
}

/// Study and series, from "12345.7" or "12345_00007".
void Set_Numbers_From_Name(Image_Header& ima) {
    constexpr size_t Digits = 5;
    const std::string_view name = ima.name;
    const size_t dot = name.find('.');
    const bool has_dot = dot != name.npos;
    const std::string_view study = name.substr(0, has_dot ? dot : Digits);
    const std::string_view series =
        has_dot ? name.substr(dot + 1) : name.substr(std::min(Digits + 1, name.size()), Digits);
    if (!study.empty()) ima.g1.study_num = To_Int(study);
    if (!series.empty()) ima.g1.series_num = To_Int(series);
    if (ima.g1.series_num == 0) ima.g1.series_num = 1;
}

bool Attach_Pixel_File(Window_Handle context, Header_List& list) {
    Image_Header& first = list.front();
    const std::string path = Companion_Path(first, first.name);
    // A header without an extension would be its own pixel file.
    if (first.ext.empty() || !File_Exists(path)) {
        return Report_Missing_Files(context, "associated pixel data files \"" + path + '"');
    }
    const auto pixels = Image_File_Open(context, path);
    if (!pixels) return false;

    Error_Fct(context, Header_Dump_Level, "Fonar: Matching Image is in " MARK_BLUE "%s", path.c_str());
    for (Image_Header& ima : list) {
        ima.file_data = path;
        ima.file_size = static_cast<int32_t>(pixels->Size());
    }
    return true;
}

}  // namespace

bool Fonar_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    if (!Require_File_Input(context, list.front())) return false;
    Set_Defaults(list.front());
    Set_Numbers_From_Name(list.front());

    Dump_Heading(context, "------ ------ Fonar \".SI\" header ------ ------");
    auto input = Image_Open(context, list.front());
    const auto header = input ? input->Read_Rest(Byte_Order::Big) : std::nullopt;
    return header && Fonar_Read_Header_2(context, *header, list) && Attach_Pixel_File(context, list);
}

namespace {

using enum Format_Code;

constexpr Format_Row Fonar_Rows[] = {
    {Fonar, Fonar_Read_Header},
};

constexpr Signature Fonar_Signatures[] = {
    {Head::Short, Fonar, 2, "!IND"},
};

}  // namespace

constexpr Format_Entry Fonar_Format = {Fonar_Rows, Fonar_Signatures};

}  // namespace pelm
