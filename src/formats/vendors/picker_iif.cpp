#include "formats/vendors/picker_iif.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/keywords.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/read_watch.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"

namespace pelm {
namespace {

using namespace std::string_view_literals;

constexpr int Tail_Offset_At = 4;
constexpr int File_Head_Size = 8;
constexpr int Count_Size = 2;
constexpr int Link_Size = 6;  // between blocks: whether one follows, a frame count and its number of entries

// ---- Entries ----

constexpr int Entry_Size = 12;
constexpr int Type_At = 2;
constexpr int Size_At = 4;
constexpr int Value_At = 8;
constexpr int Value_Size = 4;  // for a larger value the field holds its offset

constexpr int Code_Count = 24832;
constexpr int Study_ID_Code = 143;  // always the first entry
constexpr int Orientation_Code = 12299;
constexpr int Position_Code = 12300;
constexpr int Image_Number_Code = 12304;
constexpr int Top_Label_Code = 12314;
constexpr int Slice_Kind_Code = 12363;
constexpr int Pixels_Code = 24576;

enum class Entry_Type : uint8_t { Number = 1, String = 2, Short = 3, Integers = 4, Floats = 6 };

struct IIF_Entry {
    int64_t at = 0;  ///< in the file; 0 while the code is not defined
    Entry_Type type = {};
    uint16_t size = 0;
    int32_t value = 0;
};

/// The entries of one block, by code.
class IIF_Code_Table {
public:
    const IIF_Entry& operator[](int code) const { return slots_[code]; }
    bool Has(int code) const { return slots_[code].at != 0; }
    const std::vector<int>& Codes() const { return codes_; }

    void Set(int code, const IIF_Entry& entry) {
        if (!Has(code)) codes_.push_back(code);
        slots_[code] = entry;
    }

    /// Costs as much as the block had entries, not as much as there are codes.
    void Clear() {
        for (const int code : codes_) slots_[code] = {};
        codes_.clear();
    }

private:
    std::vector<IIF_Entry> slots_ = std::vector<IIF_Entry>(Code_Count);
    std::vector<int> codes_;
};

/// The state of one read.
struct Tail {
    Window_Handle context;
    Bytes file;
    Header_List& list;
    IIF_Code_Table table = {};

    size_t finished = 0;      ///< records; the one after them, if any, is being filled
    int64_t pixel_bytes = 0;  ///< that those records take from the file
    /// Past the room, an image is only counted, in a record of its own that joins no list.
    std::optional<Image_Header> counted = std::nullopt;
    int64_t images_counted = 0;
    int32_t series_base = 1;
    int32_t series_step = 1;
    std::map<int32_t, int32_t> images_in_series = {};
    bool feet_first = false;
    bool prone = false;
    /// The file head, the tables and the values that they point to: the file is read whole, so the tail says.
    Byte_Ranges header_bytes = {};
};

std::nullopt_t Warn_Of_Entry(const Tail& tail, const std::string& problem, int code) {
    Error_Fct(tail.context, Warning_Level, WARNING_HEADING " %s for [%04X]!", problem.c_str(), code);
    return std::nullopt;
}

std::nullopt_t Warn_Of_Size(const Tail& tail, int code) {
    return Warn_Of_Entry(tail, String_Format("Invalid data size (=%d)", tail.table[code].size), code);
}

/// The value field or the bytes that it points to; nothing after a warning. A value read for the record gives
/// `header_bytes`, to which the bytes that it points to are added; a listing gives none.
std::optional<Bytes> Value_Bytes(const Tail& tail, int code, std::initializer_list<Entry_Type> types, int largest,
                                 Byte_Ranges* header_bytes) {
    const IIF_Entry& entry = tail.table[code];
    if (!tail.table.Has(code)) return Warn_Of_Entry(tail, "No data defined", code);
    if (std::ranges::count(types, entry.type) == 0) {
        return Warn_Of_Entry(tail, String_Format("Invalid data type (=%d)", To_Number(entry.type)), code);
    }
    if (entry.size > largest) return Warn_Of_Size(tail, code);
    if (entry.size <= Value_Size) return tail.file.sub(entry.at + Value_At, Value_Size);
    if (!tail.file.has(entry.value, entry.size)) return Warn_Of_Entry(tail, "Invalid data index", code);
    if (header_bytes) header_bytes->Add(entry.value, int64_t{entry.value} + entry.size);
    return tail.file.sub(entry.value, entry.size);
}

constexpr int Largest_Array = 512;
constexpr int Longest_String = 1023;

template <class T>
std::vector<T> Elements(const std::optional<Bytes>& bytes) {
    std::vector<T> values;
    for (int64_t at = 0; bytes && bytes->has(at, sizeof(T)); at += sizeof(T)) values.push_back(bytes->get<T>(at));
    return values;
}

/// Empty when the entry cannot be read.
std::vector<int32_t> IIF_Get_Int(const Tail& tail, int code, Byte_Ranges* header_bytes) {
    using enum Entry_Type;
    const bool is_short = tail.table[code].type == Short;
    const int largest = is_short ? Value_Size : Largest_Array;
    const auto bytes = Value_Bytes(tail, code, {Number, Short, Integers}, largest, header_bytes);
    return bytes && is_short ? std::vector<int32_t>{bytes->i16(0)} : Elements<int32_t>(bytes);
}

std::vector<float> IIF_Get_Float(const Tail& tail, int code, Byte_Ranges* header_bytes) {
    return Elements<float>(
        Value_Bytes(tail, code, {Entry_Type::Number, Entry_Type::Floats}, Largest_Array, header_bytes));
}

std::optional<std::string> IIF_Get_String(const Tail& tail, int code, Byte_Ranges* header_bytes) {
    const auto bytes = Value_Bytes(tail, code, {Entry_Type::String}, Longest_String, header_bytes);
    return bytes ? std::optional(bytes->text(0, tail.table[code].size)) : std::nullopt;
}

std::optional<int32_t> First_Int(const Tail& tail, int code, Byte_Ranges* header_bytes) {
    const std::vector<int32_t> values = IIF_Get_Int(tail, code, header_bytes);
    return values.empty() ? std::nullopt : std::optional(values.front());
}

// ---- Listings ----

std::string Value_Text(const Tail& tail, int code) {
    std::string text;
    switch (tail.table[code].type) {
        case Entry_Type::Number: return MARK_YELLOW " general data type";
        case Entry_Type::String: {
            const auto value = IIF_Get_String(tail, code, nullptr);
            return value ? ' ' + *value : MARK_RED " invalid value";
        }
        case Entry_Type::Short:
        case Entry_Type::Integers:
            for (const int32_t value : IIF_Get_Int(tail, code, nullptr)) text += String_Format(" %-d", value);
            return text;
        case Entry_Type::Floats:
            for (const float value : IIF_Get_Float(tail, code, nullptr)) text += String_Format(" %-8.2f", value);
            return text;
    }
    return MARK_RED "invalid type";
}

constexpr int Column_Heading = 0;

void IIF_Tail_Dump(const Tail& tail, Level level, int code) {
    if (!Message_Wanted(level)) return;
    if (code == Column_Heading) {
        Error_Fct(tail.context, level, "-code- --1--  --2--  ---val--");
        return;
    }
    const IIF_Entry& entry = tail.table[code];
    Error_Fct(tail.context, level, "%04X   %04X   %04X   %08X ->" MARK_BLUE " %s", code, To_Number(entry.type),
              entry.size, entry.value, Value_Text(tail, code).c_str());
}

void Dump_Code_Table(const Tail& tail, Level level) {
    if (!Message_Wanted(level)) return;
    std::vector<int> codes = tail.table.Codes();
    std::ranges::sort(codes);
    IIF_Tail_Dump(tail, level, Column_Heading);
    for (const int code : codes) IIF_Tail_Dump(tail, level, code);
}

constexpr Dump_Style Style{.label_width = -21, .before_label = "", .before_value = MARK_BLUE};

constexpr Named_Code Listed_Codes[] = {
    {12355, "Horizontal offset:"},
    {12356, "Vertical offset:"},
    {17, "Protocol:"},
    {19, ""},
    {20, ""},
    {21, ""},
    {36, "Study description:"},
    {513, "Exam:"},
    {12305, "Angle:"},
};

void Dump_Unused_Codes(const Tail& tail) {
    if (!Dump_Wanted()) return;
    for (const auto& [code, label] : Listed_Codes) {
        if (!tail.table.Has(code)) continue;
        std::optional<std::string> text;
        if (tail.table[code].type == Entry_Type::String) {
            text = IIF_Get_String(tail, code, nullptr);
        } else if (const auto number = First_Int(tail, code, nullptr)) {
            text = std::to_string(*number);
        }
        if (!text) continue;
        Error_Fct(tail.context, Header_Dump_Level, MARK_BLUE " %04X " MARK_BLACK "%-21s" MARK_BLUE "%s", code, label,
                  text->c_str());
    }
}

// ---- From a block to a record ----

/// How reading goes on after a field or a block: on to the next, or stopped, keeping the records already finished or
/// refusing the file.
enum class Outcome { Go_On, Stop, Refuse };

/// The code of a value in a block, its label in the listing, and what reads it into the record.
struct Field {
    using Read_Fn = Outcome (*)(Tail& tail, const Field& field, Image_Header& ima);
    int code;
    const char* label;
    Read_Fn read;
};

/// Whether reading goes on: a value that the record needs could be read.
Outcome Go_On_If(bool read) { return read ? Outcome::Go_On : Outcome::Stop; }

std::optional<std::string> Read_Text(Tail& tail, const Field& field) {
    auto text = IIF_Get_String(tail, field.code, &tail.header_bytes);
    if (text) Dump_Value(tail.context, Style, field.label, "%s", text->c_str());
    return text;
}

std::optional<int32_t> Read_Number(Tail& tail, const Field& field) {
    const auto number = First_Int(tail, field.code, &tail.header_bytes);
    if (number) Dump_Value(tail.context, Style, field.label, "%d", *number);
    return number;
}

/// A field that only stores its text or its number.
template <void (*Set)(Image_Header&, const std::string&)>
Outcome Text_Field(Tail& tail, const Field& field, Image_Header& ima) {
    const auto text = Read_Text(tail, field);
    if (text) Set(ima, *text);
    return Go_On_If(text.has_value());
}

template <void (*Set)(Image_Header&, int32_t)>
Outcome Number_Field(Tail& tail, const Field& field, Image_Header& ima) {
    const auto number = Read_Number(tail, field);
    if (number) Set(ima, *number);
    return Go_On_If(number.has_value());
}

float Hundredths(int32_t number) { return static_cast<float>(number / 100.0); }

Outcome Read_Series_Comment(Tail& tail, const Field& field, Image_Header& ima) {
    ima.g1.series_comment = Read_Text(tail, field).value_or("");
    return Outcome::Go_On;
}

Outcome Read_Sequence(Tail& tail, const Field& field, Image_Header& ima) {
    ima.g1.series_comment = ima.g4.mr.pulse_seq = Read_Text(tail, field).value_or("");
    return Outcome::Go_On;
}

Outcome Read_Software(Tail& tail, const Field& field, Image_Header& ima) {
    Set_If_Empty(ima.g4.software_version, Read_Text(tail, field).value_or(""));
    return Outcome::Go_On;
}

Outcome Read_Scan_Time(Tail& tail, const Field& field, Image_Header& ima) {
    const auto seconds = First_Int(tail, field.code, &tail.header_bytes);
    if (!seconds) return Outcome::Stop;
    Dump_Value(tail.context, Style, field.label, "%d = %d:%02d", *seconds, *seconds / 60, *seconds % 60);
    ima.g4.scan_time = static_cast<float>(*seconds);
    return Outcome::Go_On;
}

Outcome Read_Orientation(Tail& tail, const Field& field, Image_Header& ima) {
    constexpr size_t Matrix_Size = 9;
    constexpr float Unit = 0x1p-31F;
    const std::vector<int32_t> a = IIF_Get_Int(tail, field.code, &tail.header_bytes);
    if (a.size() < Matrix_Size) {
        if (!a.empty()) Warn_Of_Size(tail, field.code);
        return Outcome::Stop;
    }
    Vect& h = ima.g1.direction_h = Vect(a[1], -int64_t{a[4]}, -int64_t{a[7]}) * Unit;
    Vect& v = ima.g1.direction_v = Vect(-int64_t{a[0]}, a[3], a[6]) * Unit;
    ima.image_flags |= Image_Flag::Directions_Given;
    Error_Fct(tail.context, Header_Dump_Level, "\t\t dir_h " MARK_BLUE "%8.5f %8.5f %8.5f", h.x, h.y, h.z);
    Error_Fct(tail.context, Header_Dump_Level, "\t\t dir_v " MARK_BLUE "%8.5f %8.5f %8.5f", v.x, v.y, v.z);
    return Outcome::Go_On;
}

Outcome Read_Position(Tail& tail, const Field& field, Image_Header& ima) {
    Vect& position = ima.g1.position;
    for (int axis = 0; axis < 3; ++axis) {
        const auto number = First_Int(tail, field.code + axis, &tail.header_bytes);
        if (number) position[axis] = axis == 0 ? Hundredths(*number) : -Hundredths(*number);
    }
    Dump_Value(tail.context, Style, field.label, "%.2f %.2f %.2f", position.x, position.y, position.z);
    return Outcome::Go_On;
}

/// The geometry is that of the magnet. A label that contradicts it tells how the patient lay.
Outcome Read_Top_Label(Tail& tail, const Field& field, Image_Header& ima) {
    constexpr float Diagonal = 0.707F;
    const auto label = Read_Text(tail, field);
    if (!label) return Outcome::Stop;

    const Vect& v = ima.g1.direction_v;
    for (const std::string_view word : Split_Words(*label, " ")) {
        const std::string_view side = word.substr(0, 4);
        const bool feet_first = (side == "Head" && v.z > Diagonal) || (side == "Feet" && v.z < -Diagonal);
        const bool prone = (side == "Ante" && v.y < -Diagonal) || (side == "Post" && v.y > Diagonal);
        if (!feet_first && !prone) continue;
        (feet_first ? tail.feet_first : tail.prone) = true;
        Error_Fct(tail.context, Header_Dump_Level,
                  MARK_BOLD MARK_YELLOW "WARNING: " MARK_BLACK "Vertical axis inversion!: " MARK_BLUE "%s" MARK_BLACK
                                        " /vs/ " MARK_BLUE "%.2f %.2f %.2f",
                  std::string(word).c_str(), v.x, v.y, v.z);
    }
    return Outcome::Go_On;
}

/// A size that cannot be an image's refuses the whole file.
Outcome Read_Columns(Tail& tail, const Field& field, Image_Header& ima) {
    const auto columns = Read_Number(tail, field);
    if (!columns) return Outcome::Stop;
    return Image_Set_Size(tail.context, ima, *columns, ima.y) ? Outcome::Go_On : Outcome::Refuse;
}

Outcome Read_Rows(Tail& tail, const Field& field, Image_Header& ima) {
    const auto rows = Read_Number(tail, field);
    if (!rows) return Outcome::Stop;
    return Image_Set_Size(tail.context, ima, ima.x, *rows) ? Outcome::Go_On : Outcome::Refuse;
}

/// A date or time has a code for each of its parts, one after the other.
std::optional<std::array<int32_t, 3>> Read_Parts(Tail& tail, const Field& field, int count, char separator) {
    std::array<int32_t, 3> parts = {};
    for (int i = 0; i < count; ++i) {
        const auto part = First_Int(tail, field.code + i, &tail.header_bytes);
        if (!part) return std::nullopt;
        parts[i] = *part;
    }
    Dump_Value(tail.context, Style, field.label, "%02d%c%02d%c%02d", parts[0], separator, parts[1], separator,
               parts[2]);
    return parts;
}

Outcome Read_Date(Tail& tail, const Field& field, std::initializer_list<Pelm_Date*> dates) {
    const auto parts = Read_Parts(tail, field, 3, '/');
    if (!parts) return Outcome::Stop;
    for (Pelm_Date* date : dates) Pelm_Date_Set(*date, (*parts)[0], (*parts)[1], (*parts)[2]);
    return Outcome::Go_On;
}

Outcome Read_Time(Tail& tail, const Field& field, int count, std::initializer_list<Pelm_Time*> times) {
    const auto parts = Read_Parts(tail, field, count, ':');
    if (!parts) return Outcome::Stop;
    for (Pelm_Time* time : times) Pelm_Time_Set(*time, (*parts)[0], (*parts)[1], (*parts)[2]);
    return Outcome::Go_On;
}

Outcome Read_Birth_Date(Tail& tail, const Field& field, Image_Header& ima) {
    return Read_Date(tail, field, {&ima.g3.birth_date});
}

Outcome Read_Image_Date(Tail& tail, const Field& field, Image_Header& ima) {
    return Read_Date(tail, field, {&ima.g1.study_date, &ima.g1.series_date, &ima.g1.image_date});
}

Outcome Read_Image_Time(Tail& tail, const Field& field, Image_Header& ima) {
    return Read_Time(tail, field, 2, {&ima.g1.study_time, &ima.g1.series_time, &ima.g1.image_time});
}

Outcome Read_Study_Date(Tail& tail, const Field& field, Image_Header& ima) {
    return Read_Date(tail, field, {&ima.g1.study_date});
}

Outcome Read_Study_Time(Tail& tail, const Field& field, Image_Header& ima) {
    return Read_Time(tail, field, 3, {&ima.g1.study_time});
}

using Text = const std::string&;

void Set_Study_Comment(Image_Header& ima, Text text) { Set_If_Empty(ima.g1.study_comment, text); }

void Set_Contrast(Image_Header& ima, Text text) {
    ima.g4.contrast_route = Contrast_Route::Given;
    Set_If_Empty(ima.g4.contrast_str, text);
}

void Set_Scan_Type(Image_Header& ima, Text text) {
    using enum Scan_Type_Bits;
    constexpr std::pair<std::string_view, Scan_Type> Planes[] = {
        {"TRA", Axial}, {"SAG", Sagittal}, {"COR", Coronal}, {"OBL", Oblique}};
    ima.scan_type = None;
    for (const auto& [word, plane] : Planes) {
        if (Contains(text, word)) ima.scan_type |= plane;
    }
}

void Set_Study_ID(Image_Header& ima, Text text) {
    constexpr size_t ID_Size = 8;
    ima.g1.study_ID = text.substr(text.size() - std::min(text.size(), ID_Size));
}

/// In the order in which they take effect.
constexpr Field Fields[] = {
    {12364,
     "Acquisition number:", Number_Field<+[](Image_Header& ima, int32_t number) { ima.g1.acquisition_num = number; }>},
    {136, "Series comment:", Read_Series_Comment},
    {12319, "Pulse sequence:", Read_Sequence},
    {9, "Manufacturer:", Text_Field<+[](Image_Header& ima, Text text) { Set_If_Empty(ima.g4.manufacturer, text); }>},
    {10, "Model:", Text_Field<+[](Image_Header& ima, Text text) { Set_If_Empty(ima.g4.model, text); }>},
    {11, "Hospital:", Text_Field<+[](Image_Header& ima, Text text) { Set_If_Empty(ima.g3.hospital_name, text); }>},
    {520, "Software version:", Read_Software},
    {14,
     "Given name:", Text_Field<+[](Image_Header& ima, Text text) { Make_Pelm_Name(ima.g3.patient_name, {}, text); }>},
    {15, "Family name:", Text_Field<+[](Image_Header& ima, Text text) { Make_Pelm_Name(ima.g3.patient_name, text); }>},
    {16, "Patient ID:", Text_Field<+[](Image_Header& ima, Text text) { Set_If_Empty(ima.g3.patient_ID, text); }>},
    {191, "Sex:", Text_Field<+[](Image_Header& ima, Text text) { ima.g3.patient_sex = text[0]; }>},
    {395, "Birth date:", Read_Birth_Date},
    {26, "Receiving coil:",
     Text_Field<+[](Image_Header& ima, Text text) { Set_If_Empty(ima.g4.mr.receiving_coil, text); }>},
    {256, "Study comment:", Text_Field<Set_Study_Comment>},
    {512, "Study comment:", Text_Field<Set_Study_Comment>},
    {50, "Study comment:", Text_Field<Set_Study_Comment>},
    {22, "Averages:",
     Number_Field<+[](Image_Header& ima, int32_t number) { ima.g4.mr.averages = static_cast<float>(number); }>},
    {24, "Nucleus:", Text_Field<+[](Image_Header& ima, Text text) { Set_If_Empty(ima.g4.mr.imaging_nucleus, text); }>},
    {175, "Contrast:", Text_Field<Set_Contrast>},
    {51, "Scan time:", Read_Scan_Time},
    {18, "Slice thickness:",
     Number_Field<+[](Image_Header& ima, int32_t number) { ima.g1.voxel_size.z = Hundredths(number); }>},
    {40,
     "Slice spacing:", Number_Field<+[](Image_Header& ima, int32_t number) { ima.g1.spacing.z = Hundredths(number); }>},
    {Orientation_Code, "Orientation:", Read_Orientation},
    {12306, "Window width:", Number_Field<+[](Image_Header& ima, int32_t number) { ima.g2.window_width = number; }>},
    {12307, "Window center:", Number_Field<+[](Image_Header& ima, int32_t number) { ima.g2.window_center = number; }>},
    {Position_Code, "Position:", Read_Position},
    {12303, "Table position:",
     Number_Field<+[](Image_Header& ima, int32_t number) { ima.g4.table_position = Hundredths(number); }>},
    {Top_Label_Code, "Top label:", Read_Top_Label},
    {12315, "Right label:", Text_Field<+[](Image_Header&, Text) {}>},
    {12316, "Plane:", Text_Field<Set_Scan_Type>},
    {12544, "Columns:", Read_Columns},
    {12576, "Rows:", Read_Rows},
    {12608, "Horizontal FOV:",
     Number_Field<+[](Image_Header& ima, int32_t number) { ima.g1.image_extent.x = Hundredths(number); }>},
    {12640, "Vertical FOV:",
     Number_Field<+[](Image_Header& ima, int32_t number) { ima.g1.image_extent.y = Hundredths(number); }>},
    {2, "Date:", Read_Image_Date},
    {5, "Time:", Read_Image_Time},
    {183, "Study date:", Read_Study_Date},
    {186, "Study time:", Read_Study_Time},
    {Study_ID_Code, "Study ID:", Text_Field<Set_Study_ID>},
};

bool Read_Series_Number(Tail& tail, Image_Header& ima) {
    Error_Fct(tail.context, Level::Trace_1, "**** deff series_num = %d", ima.g1.series_num);
    if (!tail.table.Has(Slice_Kind_Code)) return true;
    const auto kind = First_Int(tail, Slice_Kind_Code, &tail.header_bytes);
    if (!kind) return false;

    for (const Level level : {Header_Dump_Level, Level::Trace_1}) {
        Error_Fct(tail.context, level,
                  MARK_BOLD MARK_GREEN " -------------- %s slice " MARK_BLACK "(Series: " MARK_BLUE "%d" MARK_BLACK
                                       ")" MARK_GREEN " -----------------",
                  *kind != 0 ? "Pilot " : "Normal", *kind);
    }
    ima.g1.series_num = Saturate<int32_t>(tail.series_base + (int64_t{*kind} + 1) * tail.series_step);
    Error_Fct(tail.context, Level::Trace_1, "**** new  series_num = %d", ima.g1.series_num);
    return true;
}

bool Read_Image_Number(Tail& tail, Image_Header& ima) {
    const int32_t next = tail.images_in_series[ima.g1.series_num] + 1;
    const auto number =
        tail.table.Has(Image_Number_Code) ? First_Int(tail, Image_Number_Code, &tail.header_bytes) : next;
    if (!number) return false;

    Dump_Value(tail.context, Style, "Slice number:", "%d", *number);
    if (*number > next) {
        Error_Fct(tail.context, Header_Dump_Level, WARNING_HEADING " Image number forced to %d for series %d !", next,
                  ima.g1.series_num);
    }
    ima.g1.image_num = std::min(*number, next);
    return true;
}

/// Whether the block says where its pixels are.
bool Read_Pixel_Entry(Tail& tail, Image_Header& ima) {
    if (!tail.table.Has(Pixels_Code)) return false;
    const IIF_Entry& entry = tail.table[Pixels_Code];
    Error_Fct(tail.context, Header_Dump_Level,
              MARK_YELLOW "============= " MARK_BLACK "Image[%" PRId64 "][%" PRId64 "]: " MARK_BLUE "%08x " MARK_BLACK
                          "bytes at " MARK_BLUE "%08X " MARK_YELLOW "=======================",
              int64_t{ima.g1.series_num} - 1, int64_t{ima.g1.image_num} - 1, entry.size, entry.value);
    if (entry.value < File_Head_Size) {
        Warn_Of_Entry(tail, "Invalid data index", Pixels_Code);
        return false;
    }
    ima.ima_offset = entry.value;
    ++tail.images_in_series[ima.g1.series_num];
    return true;
}

/// Blocks that all point at the same pixels could make a small file fill the memory.
bool Finish_Record(Tail& tail, const Image_Header& ima) {
    if (tail.file.has(ima.ima_offset, Image_Frame_Pixels(ima))) tail.pixel_bytes += Image_Frame_Pixels(ima);
    if (tail.pixel_bytes > tail.file.size()) {
        return Report_Error(tail.context, "The IIF tables describe more images than the file holds");
    }
    if (tail.counted) {
        tail.counted.reset();
        ++tail.images_counted;
    } else {
        ++tail.finished;
    }
    return true;
}

/// The record that the next block describes: the last one while it is not finished, else a new one.
Image_Header* Record_To_Fill(Tail& tail) {
    if (tail.counted || tail.finished < tail.list.size()) return tail.counted ? &*tail.counted : &tail.list.back();
    if (std::ssize(tail.list) < Load_Scope::Room()) {
        return Pelm_Image_Header_Append_Copy(tail.context, tail.list) ? &tail.list.back() : nullptr;
    }
    tail.counted.emplace();
    return Pelm_Image_Copy_Header(tail.context, *tail.counted, tail.list.front()) ? &*tail.counted : nullptr;
}

Outcome IIF_Tail_Parse(Tail& tail) {
    Trace_Entry(tail.context, Level::Trace_1);
    Image_Header* const record = Record_To_Fill(tail);
    if (record == nullptr) return Outcome::Stop;
    Image_Header& ima = *record;
    if (!Read_Series_Number(tail, ima) || !Read_Image_Number(tail, ima)) return Outcome::Stop;

    ima.z = 1;
    ima.g1.position = Unset_Position;
    ima.g4.table_position = 0;
    ima.ima_offset = 0;
    for (const Field& field : Fields) {
        if (!tail.table.Has(field.code)) continue;
        if (const Outcome outcome = field.read(tail, field, ima); outcome != Outcome::Go_On) return outcome;
    }
    Dump_Unused_Codes(tail);

    const bool has_pixels = Read_Pixel_Entry(tail, ima);
    if (ima.x == 0) return Outcome::Go_On;  // the next block adds to this record
    if (has_pixels) return Go_On_If(Finish_Record(tail, ima));
    if (tail.counted) {
        tail.counted.reset();
    } else if (tail.finished > 0) {
        tail.list.pop_back();  // the first record is kept for what the others inherit
    }
    return Outcome::Go_On;
}

// ---- The chain of blocks ----

bool Warn_Of_End(const Tail& tail) {
    Error_Fct(tail.context, Warning_Level, WARNING_HEADING " End of file encountered while reading IIF data!");
    return false;
}

bool Read_Entries(Tail& tail, int64_t at, int count) {
    const Bytes& file = tail.file;
    tail.table.Clear();
    tail.header_bytes.Add(at - Count_Size, std::min(at + int64_t{count} * Entry_Size, file.size()));
    IIF_Tail_Dump(tail, Level::Trace_3, Column_Heading);
    for (; count > 0; --count, at += Entry_Size) {
        if (at >= file.size() - Entry_Size) return Warn_Of_End(tail);
        const int code = file.u16(at);
        if (code >= Code_Count) {
            Error_Fct(tail.context, Warning_Level,
                      WARNING_HEADING " Invalid data code while reading IIF data (pos:%08" PRIX64 ")!", at);
            return false;
        }
        tail.table.Set(code, {at, Entry_Type{file.u8(at + Type_At)}, file.u16(at + Size_At), file.i32(at + Value_At)});
        IIF_Tail_Dump(tail, Level::Trace_3, code);
    }
    Dump_Code_Table(tail, Level::Trace_2);
    return true;
}

/// Reads the blocks from the first entry on, to the end of the chain unless one stops it.
Outcome IIF_Tail_Read(Tail& tail, int64_t at) {
    const Bytes& file = tail.file;
    const std::string rule(81, '=');
    while (true) {
        Trace_Entry(tail.context, Level::Trace_1);
        const int count = file.u16(at - Count_Size);
        if (!Read_Entries(tail, at, count)) return Outcome::Stop;
        if (const Outcome outcome = IIF_Tail_Parse(tail); outcome != Outcome::Go_On) return outcome;

        at += int64_t{count} * Entry_Size;
        if (file.matches(at, "\0\0"sv)) return Outcome::Go_On;
        if (!file.has(at, Link_Size)) return Go_On_If(Warn_Of_End(tail));
        Error_Fct(tail.context, Header_Dump_Level, "%s", rule.c_str());
        Error_Fct(tail.context, Header_Dump_Level, "Next: --- next:%04X  nb_frame:%d  nb_lines:%d", file.u16(at),
                  file.u16(at + 2), file.u16(at + 4));
        Error_Fct(tail.context, Header_Dump_Level, "%s", rule.c_str());
        tail.header_bytes.Add(at, at + Link_Size);
        at += Link_Size;
    }
}

/// Where the file says it is or, failing that, the last thing in the file that looks like it.
std::optional<int64_t> Find_First_Entry(Window_Handle context, const Bytes& file) {
    const int32_t stated = file.has(0, File_Head_Size) ? file.i32(Tail_Offset_At) : -1;
    if (file.has(stated, Count_Size + 2) && file.u16(stated + Count_Size) == Study_ID_Code) return stated + Count_Size;

    Error_Fct(context, Warning_Level, WARNING_HEADING " There is a problem with this file!");
    Error_Fct(context, Warning_Level, "\t\t" MARK_BOLD " We will attempt to read it, but it may not work...");
    for (int64_t at = file.size() - Entry_Size; at >= Count_Size; --at) {
        if (!file.matches(at, "\x8F\0\x02\0"sv) || !file.matches(at + Size_At + 1, "\0\0\0\x08\0\0\0"sv)) continue;
        Error_Fct(context, Header_Dump_Level, "Tail id moved from %08X to %08" PRIX64 " " MARK_BLUE " %d lines", stated,
                  at - Count_Size, file.u16(at - Count_Size));
        return at;
    }
    Error_Fct(context, Warning_Level, WARNING_HEADING " Failed to locate IIF tail tables");
    return std::nullopt;
}

void Set_Defaults(Image_Header& ima) {
    ima.image_flags |= Position_Is_Centre;
    ima.modality = Modality::MR;
    ima.x = ima.y = 0;
    ima.z = ima.t = 1;
    ima.g1.image_num = 1;
    ima.g2.pix_store = 8;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.g3.patient_position = Patient_Position::Prone;
    ima.g3.patient_entry = Patient_Entry::Head_First;
    Set_If_Empty(ima.g4.manufacturer, "Picker");
}

/// Files numbered below 50 get series numbers that cannot collide with those of the others.
void Set_Series_Numbering(Tail& tail, std::string_view name) {
    constexpr int Wide_Step = 50;
    const int32_t number = Series_Number_From_Name(name);
    if (number > 0 && number < Wide_Step) {
        tail.series_base = number;
        tail.series_step = Wide_Step;
    }
    tail.list.front().g1.series_num = tail.series_base;
}

void Turn_To_Patient(const Tail& tail, Image_Header& ima) {
    if (tail.feet_first) ima.g3.patient_entry = Patient_Entry::Feet_First;
    if (tail.prone) ima.g3.patient_position = Patient_Position::Prone;
    Vect& position = ima.g1.position;
    const bool placed = Has_Any_Coordinate(position);
    if (placed) position = Origin_If_Unset(position);
    for (Vect* v : {&ima.g1.direction_v, &ima.g1.direction_h, &position}) {
        if (v == &position && !placed) continue;
        if (tail.feet_first) *v = {-v->x, v->y, -v->z, v->t};
        if (tail.prone) *v = {-v->x, -v->y, v->z, v->t};
    }
}

}  // namespace

bool Picker_IIF_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Set_Defaults(list.front());
    auto input = Image_Open(context, list.front());
    if (!input) return false;
    const Unmeasured_Reads whole_file(*input);
    const auto file = input->Read_Rest();
    const auto first_entry = file ? Find_First_Entry(context, *file) : std::nullopt;
    if (!first_entry) return false;

    Tail tail = {context, *file, list};
    Set_Series_Numbering(tail, list.front().name);
    if (IIF_Tail_Read(tail, *first_entry) == Outcome::Refuse) return false;
    if (tail.finished == 0) return Report_Error(context, "No image in the IIF tail tables");

    list.resize(tail.finished);
    static_cast<void>(Images_That_Fit(context, std::ssize(list) + tail.images_counted));
    tail.header_bytes.Add(0, File_Head_Size);
    const auto header_bytes = std::make_shared<const Byte_Ranges>(std::move(tail.header_bytes));
    for (Image_Header& ima : list) {
        Turn_To_Patient(tail, ima);
        ima.header_bytes = header_bytes;
    }
    return true;
}

namespace {

using enum Format_Code;
using namespace std::string_view_literals;

constexpr Format_Row Picker_IIF_Rows[] = {
    {Picker_IIF, Picker_IIF_Read_Header},
};

constexpr Signature Picker_IIF_Signatures[] = {
    {Head::Short, Picker_IIF, 0, "If\0"sv},
};

}  // namespace

constexpr Format_Entry Picker_IIF_Format = {Picker_IIF_Rows, Picker_IIF_Signatures};

}  // namespace pelm
