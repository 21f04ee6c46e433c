#include "formats/other/lumisys.h"

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/fixed_header.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr int Header_Size = 2048;
constexpr int Table_At = 144;
constexpr int Entry_Count = 15;

// An entry is little-endian; the value that it points to is big-endian.
constexpr int Entry_Size = 44;
constexpr int Name_Width = 22;
constexpr int Size_At = 22;
constexpr int Address_At = 26;
constexpr int Type_At = 30;

constexpr size_t Longest_Name = 15;
constexpr int Longest_Label = 39;

enum class Value_Type : uint16_t { Text = 0, Number = 1, Instant = 2, Label = 4 };

struct Value {
    std::string text;  ///< as it is listed, for any type
    int32_t number = 0;
};

/// A three-character extension is the image number.
void Set_File_Name(Image_Header& ima, const Value& value) {
    std::string_view name = value.text;
    if (name.size() >= 4 && name[name.size() - 4] == '.') {
        if (const int32_t number = To_Int(name.substr(name.size() - 3)); number != 0) ima.g1.image_num = number;
        name.remove_suffix(4);
    }
    Set_If_Empty(ima.g3.write().comments[0], name);
}

struct Key {
    std::string_view prefix;
    Value_Type type;
    void (*store)(Image_Header&, const Value&);
};
using enum Value_Type;
constexpr Key Keys[] = {
    {"n_im", Number, [](Image_Header& ima, const Value& v) { ima.z = static_cast<uint16_t>(v.number); }},
    {"xdim", Number, [](Image_Header& ima, const Value& v) { ima.x = static_cast<uint16_t>(v.number); }},
    {"ydim", Number, [](Image_Header& ima, const Value& v) { ima.y = static_cast<uint16_t>(v.number); }},
    {"bitdep", Number, [](Image_Header& ima, const Value& v) { ima.g2.pix_size = static_cast<uint16_t>(v.number); }},
    {"defwid", Number, [](Image_Header& ima, const Value& v) { ima.g2.window_width = v.number; }},
    {"deflvl", Number, [](Image_Header& ima, const Value& v) { ima.g2.window_center = v.number; }},
    {"filename", Text, Set_File_Name},
    {"file_time", Instant,
     [](Image_Header& ima, const Value& v) { Set_Instant(ima.g4.sc.write().date, ima.g4.sc.write().time, v.number); }},
    {"sour", Text, [](Image_Header& ima, const Value& v) { Set_If_Empty(ima.g4.sc.write().model, v.text); }},
    {"desc", Text, [](Image_Header& ima, const Value& v) { Set_If_Empty(ima.g1.study_ID, v.text); }},
};

/// A NUL before a letter stands for a blank.
std::string Entry_Name(const Bytes& entry) {
    const std::string_view field = entry.chars().substr(0, Name_Width);
    std::string name;
    for (size_t i = 0; i < field.size(); ++i) {
        const bool is_blank = field[i] == '\0' && i + 1 < field.size() && Is_Letter(field[i + 1]);
        if (!is_blank && !Is_Letter(field[i]) && field[i] != '_') break;
        name += is_blank ? ' ' : field[i];
    }
    return name;
}

std::string Instant_Text(int32_t seconds) {
    Pelm_Date date;
    Pelm_Time time;
    if (seconds != 0) Set_Instant(date, time, seconds);
    return Pelm_Date_Time_To_Str(date, time);
}

/// Nothing for a type without a value, and for a value that is too long or lies outside the header.
std::optional<Value> Value_At(const Bytes& header, Value_Type type, int32_t address, int32_t size) {
    if (size < 0) return std::nullopt;
    if (type == Number && header.has(address, sizeof(uint16_t))) {
        return Value{std::to_string(header.u16(address)), header.u16(address)};
    }
    if (type == Instant && header.has(address, sizeof(int32_t))) {
        return Value{Instant_Text(header.i32(address)), header.i32(address)};
    }
    const bool is_text = (type == Text && size < Header_Size) || (type == Label && size <= Longest_Label);
    if (is_text && header.has(address, size)) return Value{header.text(address, size)};
    return std::nullopt;
}

void Read_Entry(Window_Handle context, Image_Header& ima, const Bytes& header, int at) {
    const Bytes entry = header.sub(at, Entry_Size).with_order(Byte_Order::Little);
    const std::string name = Entry_Name(entry);
    const int32_t size = entry.i32(Size_At);
    const int32_t address = entry.i32(Address_At);
    const auto type = static_cast<Value_Type>(entry.u16(Type_At));
    const auto value = Value_At(header, type, address, size);
    if (!value || name.size() > Longest_Name) return;

    constexpr int Text_Width = 30;
    constexpr Dump_Style Style{.label_width = 15, .before_label = MARK_BLACK " ", .before_value = ":   " MARK_BLUE};
    Error_Fct(context, Level::Trace_1, "[%04X] %15.15s  addr:%04X size:%2d type:%d = %-*s\n", at, name.c_str(), address,
              size, To_Number(type), type == Text || type == Label ? Text_Width : 0, value->text.c_str());
    Dump_Value(context, Style, name, "%-*s", type == Text ? Text_Width : 0, value->text.c_str());

    for (const Key& key : Keys) {
        if (key.type == type && name.starts_with(key.prefix)) key.store(ima, *value);
    }
}

void Lumisys_Read_Header_2(Window_Handle context, Image_Header& ima, const Bytes& header) {
    Dump_Heading(context, " ------- Lumisys Header ---------");
    for (int i = 0; i < Entry_Count; ++i) Read_Entry(context, ima, header, Table_At + i * Entry_Size);
}

}  // namespace

bool Lumisys_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.modality = Modality::SC;
    Set_If_Empty(ima.g4.sc.write().manufacturer, "Lumisys");
    ima.g4.sc.write().conversion_type = Conversion_Type::SI;

    const auto header = Read_Fixed_Header(context, ima, Header_Size, Byte_Order::Big);
    if (!header) return false;
    Lumisys_Read_Header_2(context, ima, *header);
    return true;
}

namespace {

using enum Format_Code;

constexpr Format_Row Lumisys_Rows[] = {
    {Lumisys, Lumisys_Read_Header},
    {Lumisys_Compressed},
};

constexpr Signature Lumisys_Signatures[] = {
    {Head::Short, Lumisys, 3, "\xEElumisys"},
    {Head::Short, Lumisys_Compressed, 3, "clumisys"},
};

}  // namespace

constexpr Format_Entry Lumisys_Format = {Lumisys_Rows, Lumisys_Signatures};

}  // namespace pelm
