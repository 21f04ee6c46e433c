#include "formats/vendors/philips_justff.h"

#include <algorithm>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/patient.h"
#include "formats/common/tables.h"
#include "foundation/format.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

using namespace std::string_view_literals;

constexpr auto Magic = "JUSTFF\0\0"sv;
constexpr int Start_Value_At = 8;
constexpr int File_Head_Size = 9;

constexpr int Tag_At = 0;
constexpr int Type_At = 2;
constexpr int Size_At = 3;
constexpr int Field_Head_Size = 7;

enum class Type : uint8_t { Byte = 1, Short, Int, Float, String, Block, Date, Time };

constexpr int Date_Size = 8;  // "yyyymmdd"
constexpr int Time_Size = 9;  // "hhmmss.ff"

// The tags that are not in the tables below.
constexpr int Birth_Date_Tag = 4;
constexpr int Image_Type_Tag = 104;
constexpr int Columns_Tag = 105;
constexpr int Rows_Tag = 106;
constexpr int Image_Date_Tag = 112;
constexpr int Image_Time_Tag = 113;
constexpr int Pixels_Tag = 601;

struct Field {
    int tag;
    Type type;
    Bytes value;

    int size() const { return static_cast<int>(value.size()); }
    std::string text() const { return value.text(0, size()); }
};

// ---- Values: one of the wrong type or size is reported and reads as empty ----

bool Has_Type(const Field& field, Type type) {
    return field.type == type ||
           Report_Error(Main_Window, "expecting type %d but got type %d", To_Number(type), To_Number(field.type));
}

bool Has_Size(const Field& field, int size, const char* name) {
    return field.size() == size || Report_Error(Main_Window, "expecting %s value but got %d bytes", name, field.size());
}

int32_t JUSTFF_Value_Int(const Field& field) {
    switch (field.type) {
        case Type::Byte: return Has_Size(field, 1, "byte") ? field.value.u8(0) : 0;
        case Type::Short: return Has_Size(field, 2, "short") ? field.value.i16(0) : 0;
        case Type::Int: return Has_Size(field, 4, "int") ? field.value.i32(0) : 0;
        default: Report_Error(Main_Window, "expecting type 1, 2 or 3 but got type %d", To_Number(field.type)); return 0;
    }
}

float JUSTFF_Value_Float(const Field& field) {
    if (field.type != Type::Float) {
        Error_Fct(Main_Window, Error_Level, "    " MARK_BOLD MARK_RED "ERROR: expecting type 4 but got type %d",
                  To_Number(field.type));
        return 0;
    }
    if (field.size() != sizeof(float)) {
        Error_Fct(Main_Window, Error_Level, "    " MARK_BOLD MARK_RED "ERROR: float value but got %d bytes",
                  field.size());
        return 0;
    }
    return field.value.f32(0);
}

std::string JUSTFF_Value_String(const Field& field) { return Has_Type(field, Type::String) ? field.text() : ""; }

/// A date or time that was never filled in has a NUL among its first characters.
bool Is_Filled(const Field& field) { return field.text().size() >= 4; }

void JUSTFF_Value_Date(Pelm_Date& date, const Field& field) {
    if (!Has_Type(field, Type::Date) || !Has_Size(field, Date_Size, "date") || !Is_Filled(field)) return;
    Pelm_Date_Set_Str(date, field.text(), "yyyymmdd");
}

void JUSTFF_Value_Time(Pelm_Time& time, const Field& field) {
    if (!Has_Type(field, Type::Time) || !Has_Size(field, Time_Size, "time") || !Is_Filled(field)) return;
    const Bytes& value = field.value;
    Pelm_Time_Set_Float(time, To_Int(value.text(0, 2)), To_Int(value.text(2, 2)), To_Float(value.text(4, 5)));
}

// ---- What the tags mean ----

void Set_Patient_Age(Image_Header& ima, std::string_view text) {
    if (!text.empty() && Is_Upper(text.back())) Set_Age(ima.g3.write(), To_Int(text), text.back());
}

// The window keeps its fractions: on a rescaled image a width under 1 is a real window.
void Set_Window_Center(Image_Header& ima, float value) { ima.g2.window_center = value; }
void Set_Window_Width(Image_Header& ima, float value) { ima.g2.window_width = value; }

/// A pilot's offsets are those of the picture: its vertical runs along the table, its horizontal turns with the tube.
void Set_Pilot_Angle(Image_Header& ima, float degrees) {
    if (!Has(ima.scan_type, Scan_Type::Scout)) return;
    struct View {
        float below;
        Scan_Type plane;
        Direction_Code rows;
        float sign;
    };
    constexpr View Views[] = {
        {45, Scan_Type::Coronal, Direction_Code::Plus_X, 1},
        {135, Scan_Type::Sagittal, Direction_Code::Plus_Y, 1},
        {225, Scan_Type::Coronal, Direction_Code::Minus_X, -1},
        {315, Scan_Type::Sagittal, Direction_Code::Minus_Y, -1},
    };
    Vect& position = ima.g1.position;
    const bool placed = Has_Any_Coordinate(position);
    if (placed) {
        position = Origin_If_Unset(position);
        position.z -= std::exchange(position.y, 0.0F);
    }

    const View* view = std::ranges::find_if(Views, [&](const View& row) { return degrees < row.below; });
    if (view == std::end(Views)) return;
    ima.scan_type |= view->plane;
    ima.g1.slice_org_horiz = view->rows;
    if (!placed) return;
    position.x *= view->sign;
    if (view->plane == Scan_Type::Sagittal) std::swap(position.x, position.y);
}

/// Gives the name of the type.
const char* Set_Image_Type(Image_Header& ima, int32_t code) {
    enum Image_Type { Pilot = 0, Axial = 1, Derived = 5 };
    using enum Image_Flag;
    switch (code) {
        case Pilot:
            ima.scan_type = Scan_Type::Scout;
            ima.image_flags |= SLICE_ORG_CENTER_HORIZ | SLICE_ORG_BOT;
            ima.g1.slice_org_vert = Direction_Code::From_Head;
            return "PILOT";
        case Axial:
            ima.scan_type = Scan_Type::Axial;
            ima.image_flags |= Position_Is_Centre;
            ima.g1.slice_org_horiz = Direction_Code::From_Right;
            ima.g1.slice_org_vert = Direction_Code::From_Anterior;
            return "AXIAL";
        case Derived:
            ima.scan_type = Scan_Type::Derived;
            ima.image_flags |= Position_Is_Centre;
            return "DERIVED";
        default: return "Unknown";
    }
}

template <class Value>
struct Tag {
    int number;
    const char* label;
    void (*apply)(Image_Header&, Value) = nullptr;
};

constexpr Tag<std::string_view> Text_Tags[] = {
    {1, "Patient name:", [](auto& ima, auto text) { Make_Pelm_Name_From_Str(ima.g3.write().patient_name, text); }},
    {2, "Patient ID:", [](auto& ima, auto text) { Set_If_Empty(ima.g3.write().patient_ID, text); }},
    {5, "Patient age:", Set_Patient_Age},
    {7, "ref. phys. name:", [](auto& ima, auto text) { Set_Name_Parts(ima.g3.write().referring_physician, text); }},
    {8, "Operator name:", [](auto& ima, auto text) { Set_Name_Parts(ima.g3.write().operator_name, text); }},
    {9, "study comments ?:"},
    {11, "scan protocol:", [](auto& ima, auto text) { Set_If_Empty(ima.g4.scan_protocol, text); }},
    {210, "convolution kernel:", [](auto& ima, auto text) { Set_If_Empty(ima.g4.convolution_kernel, text); }},
    {500, "manufacturer:", [](auto& ima, auto text) { Set_If_Empty(ima.g4.manufacturer, text); }},
    {501, "model:", [](auto& ima, auto text) { Set_If_Empty(ima.g4.model, text); }},
    {502, "hospital name:", [](auto& ima, auto text) { Set_If_Empty(ima.g3.write().hospital_name, text); }},
};

constexpr Tag<int32_t> Int_Tags[] = {
    {101, "study ID:", [](auto& ima, auto value) { ima.g1.study_num = value; }},
    {102, "image num:", [](auto& ima, auto value) { ima.g1.image_num = value; }},
    {103, "series num:", [](auto& ima, auto value) { ima.g1.series_num = value; }},
};

constexpr Tag<float> Float_Tags[] = {
    {110, "window center:", Set_Window_Center},
    {111, "window width:", Set_Window_Width},
    {114, "window center 2:", Set_Window_Center},
    {115, "window width 2:", Set_Window_Width},
    {116, "window center 3:", Set_Window_Center},
    {117, "window width 3:", Set_Window_Width},
    {202, "tube current:", [](auto& ima, auto value) { ima.g4.tube_current = value; }},
    {203, "tube voltage:", [](auto& ima, auto value) { ima.g4.kvp = value; }},
    {204, "Exposure time:", [](auto& ima, auto value) { ima.g4.scan_time = value; }},
    {205, "x FOV:", [](auto& ima, auto value) { ima.g1.image_extent.x = value; }},
    {206, "y FOV:", [](auto& ima, auto value) { ima.g1.image_extent.y = value; }},
    {207, "x offset:", [](auto& ima, auto value) { ima.g1.position.x = Origin_If_Unset(ima.g1.position).x + value; }},
    {208, "y offset:", [](auto& ima, auto value) { ima.g1.position.y = Origin_If_Unset(ima.g1.position).y - value; }},
    {300, "pilot x FOV:"},
    {301, "pilot y FOV:"},
    {302, "pilot angle:", Set_Pilot_Angle},
    {404, "z position:", [](auto& ima, auto value) { ima.g1.position.z = Origin_If_Unset(ima.g1.position).z + value; }},
    {406, "slice thickness:", [](auto& ima, auto value) { ima.g1.voxel_size.z = value; }},
};

// ---- Fields ----

void Dump_Line(const Field& field, const char* label, const std::string& value) {
    Error_Fct(Main_Window, Header_Dump_Level, "(%03x) %-20s" MARK_BLUE " %s", field.tag, label, value.c_str());
}
void Dump_Line(const Field& field, const char* label, int32_t value) { Dump_Line(field, label, std::to_string(value)); }
void Dump_Line(const Field& field, const char* label, float value) {
    Dump_Line(field, label, String_Format("%g", value));
}

void Dump_Unknown(const Field& field) {
    switch (field.type) {
        case Type::Byte: return Dump_Line(field, "byte ?:", JUSTFF_Value_Int(field));
        case Type::Short: return Dump_Line(field, "short ?:", JUSTFF_Value_Int(field));
        case Type::Int: return Dump_Line(field, "int ?:", JUSTFF_Value_Int(field));
        case Type::Float: return Dump_Line(field, "float ?:", JUSTFF_Value_Float(field));
        case Type::String: return Dump_Line(field, "string ?:", JUSTFF_Value_String(field));
        case Type::Date: return Dump_Line(field, "date ?:", field.text().substr(0, Date_Size));
        case Type::Time: return Dump_Line(field, "time ?:", field.text().substr(0, Time_Size));
        default:
            Error_Fct(Main_Window, Header_Dump_Level, "(%03x) ?:   (type:%d) size:%d", field.tag, To_Number(field.type),
                      field.size());
    }
}

/// Whether the table has the field's tag.
template <class Value, size_t Count>
bool Apply_Tag(const Tag<Value> (&table)[Count], auto get_value, const Field& field, Image_Header& ima) {
    const auto* tag = Find_Row(table, field.tag, &Tag<Value>::number);
    if (!tag) return false;
    const auto value = get_value(field);
    Dump_Line(field, tag->label, value);
    if (tag->apply) tag->apply(ima, value);
    return true;
}

int32_t Dumped_Int(const Field& field, const char* label) {
    const int32_t value = JUSTFF_Value_Int(field);
    Dump_Line(field, label, value);
    return value;
}

/// False for a size that no image can have.
bool Philips_JUSTFF_Parse_Field(Image_Header& ima, const Field& field) {
    switch (field.tag) {
        case Columns_Tag: return Image_Set_Size(Main_Window, ima, Dumped_Int(field, "x resolution:"), ima.y);
        case Rows_Tag: return Image_Set_Size(Main_Window, ima, ima.x, Dumped_Int(field, "y resolution:"));
        case Image_Type_Tag: {
            const int32_t code = JUSTFF_Value_Int(field);
            const char* name = Set_Image_Type(ima, code);
            Dump_Line(field, "image type ?:", String_Format("%d = %s", code, name));
            break;
        }
        case Birth_Date_Tag:
            Dump_Line(field, "Patient DoB:", field.text().substr(0, Date_Size));
            if (!Is_Set(ima.g3.write().birth_date)) JUSTFF_Value_Date(ima.g3.write().birth_date, field);
            break;
        case Image_Date_Tag:
            Dump_Line(field, "image date:", field.text().substr(0, Date_Size));
            JUSTFF_Value_Date(ima.g1.image_date, field);
            break;
        case Image_Time_Tag:
            Dump_Line(field, "image time:", field.text().substr(0, Time_Size));
            JUSTFF_Value_Time(ima.g1.image_time, field);
            break;
        default:
            if (!Apply_Tag(Text_Tags, JUSTFF_Value_String, field, ima) &&
                !Apply_Tag(Int_Tags, JUSTFF_Value_Int, field, ima) &&
                !Apply_Tag(Float_Tags, JUSTFF_Value_Float, field, ima)) {
                Dump_Unknown(field);
            }
    }
    return true;
}

/// Up to the block of pixels.
bool Read_Fields(Window_Handle context, Input& input, Image_Header& ima) {
    while (input.Left() >= Field_Head_Size) {
        const auto head = input.Read(Field_Head_Size, Byte_Order::Big);
        if (!head) return false;
        const int tag = head->u16(Tag_At);
        const Type type{head->u8(Type_At)};
        const int32_t size = head->i32(Size_At);

        if (type == Type::Block && tag == Pixels_Tag) {
            if (!Image_Set_Offset(context, ima, input.Position())) return false;
            Error_Fct(context, Header_Dump_Level, "image offset: %d", ima.ima_offset);
            return true;
        }
        if (!input.Has(input.Position(), size)) break;
        if (type == Type::Block || size == 0) {
            if (!input.Skip(size)) return false;
            continue;
        }
        const auto value = input.Read(size, Byte_Order::Big);
        if (!value || !Philips_JUSTFF_Parse_Field(ima, {tag, type, *value})) return false;
    }
    return Report_Error(context, "invalid file header");
}

}  // namespace

bool Philips_JUSTFF_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Image_Flag::Trusted_Pixels | Position_Is_Centre;
    ima.modality = Modality::CT;
    ima.z = ima.t = 1;
    ima.g1.orient_code = Orient_Code::None;
    ima.g1.position = Unset_Position;
    Image_Set_Bits(ima, 16, 12, false);
    ima.g2.storage_kind = Storage_Kind::Plain;
    ima.g2.pix_swap = Byte_Order::Big;
    ima.g2.pix_plane = 1;
    ima.g2.intercept = -1000;

    auto input = Image_Open(context, ima);
    if (!input) return false;
    Dump_Heading(context, "------ ------ JUSTFF header ------ ------");
    const auto head = input->Read(File_Head_Size);
    if (!head) return false;
    if (!head->matches(0, Magic)) {
        return Report_Error(context, "invalid magic word (JUSTFF!=%6.6s)", head->text(0, 6).c_str());
    }
    Error_Fct(context, Header_Dump_Level, "start val:  (%02x)", head->u8(Start_Value_At));

    if (!Read_Fields(context, *input, ima)) return false;
    Dump_Rule(context);
    return true;
}

namespace {

using enum Format_Code;

void Notice_JUSTFF(Window_Handle context) { Warn_In_Development(context, "JUSTFF"); }

constexpr Format_Row Philips_JUSTFF_Rows[] = {
    {Philips_JUSTFF, Philips_JUSTFF_Read_Header},
};

constexpr Signature Philips_JUSTFF_Signatures[] = {
    {.head = Head::Short, .format = Philips_JUSTFF, .at = 0, .text = "JUSTFF", .notice = Notice_JUSTFF},
};

}  // namespace

constexpr Format_Entry Philips_JUSTFF_Format = {Philips_JUSTFF_Rows, Philips_JUSTFF_Signatures};

}  // namespace pelm
