#include "formats/siemens_toshiba/somatom_plus_4.h"

#include "formats/common/fields.h"
#include "formats/common/fixed_header.h"
#include "formats/siemens_toshiba/siemens_common.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using namespace field;
using namespace siemens;

constexpr int Header_Size = 8192;

constexpr int Hospital_At = 157;
constexpr int Contrast_At = 238;
constexpr int Study_Comment_At = 292;
constexpr int Model_At = 333;
constexpr int Date_At = 426;
constexpr int Time_At = 434;
constexpr int Patient_Name_At = 1024;
constexpr int Patient_ID_At = 1051;
constexpr int Series_Comment_At = 1280;
constexpr int Thickness_At = 1800;
constexpr int Gantry_Tilt_At = 1864;
constexpr int Series_Number_At = 4100;
constexpr int Image_Number_At = 4108;
constexpr int Position_At = 4112;
constexpr int Table_Position_At = 4184;
constexpr int FOV_Horizontal_At = 4992;
constexpr int FOV_Vertical_At = 5000;
constexpr int Top_Side_At = 5152;
constexpr int Left_Side_At = 5156;
constexpr int Columns_At = 5340;
constexpr int Rows_At = 5344;
constexpr int Anatomy_At = 5424;

constexpr size_t Longest_Study_ID = 79;

struct Side {
    char letter;
    Direction_Code code;
};
constexpr Side Sides[] = {
    {'L', Direction_Code::From_Left},     {'R', Direction_Code::From_Right}, {'P', Direction_Code::From_Posterior},
    {'A', Direction_Code::From_Anterior}, {'H', Direction_Code::From_Head},  {'F', Direction_Code::From_Feet},
};

/// The texts have no width: each ends at its NUL.
constexpr Dump_Field Open_Text(int at, const char* label) { return {at, Text(Header_Size - at), label}; }
std::string Text_At(const Bytes& header, int at) { return header.trimmed(at, Header_Size - at); }

constexpr Dump_Style Style{.label_width = -21, .before_label = MARK_BLACK " ", .before_value = MARK_BLUE};
constexpr Dump_Field Fields[] = {
    Open_Text(Hospital_At, "Hosital:"),
    Open_Text(Contrast_At, "Contrast ?:"),
    Open_Text(Study_Comment_At, "Study Comment:"),
    {Date_At, Text(8), "Date (YYYYMMDD):", "%8.8s"},
    {Time_At, Text(6), "Time (HHMMSS):", "%6.6s"},
    Open_Text(Patient_Name_At, "Patient Name:"),
    Open_Text(Patient_ID_At, "Patient ID:"),
    Open_Text(Series_Comment_At, "Series Comment:"),
    {Thickness_At, F64, "Slice Thickness:", "%f"},
    {Gantry_Tilt_At, F64, "Gantry Tilt:", "%f"},
    {Series_Number_At, I32, "series number:"},
    {Image_Number_At, I32, "image number:"},
    {Position_At, F64, "x pos:", "%f"},
    {4120, F64, "y pos:", "%f"},
    {4128, F64, "z pos:", "%f"},
    {4136, F64, "inc?:", "%f"},
    {4160, F64, "vert. dir x:", "%f"},
    {4168, F64, "vert. dir y:", "%f"},
    {4176, F64, "vert. dir z:", "%f"},
    {Table_Position_At, F64, "Table pos:", "%f"},
    {FOV_Horizontal_At, F64, "FOV Horiz:", "%f"},
    {FOV_Vertical_At, F64, "FOV Vert:", "%f"},
    {Top_Side_At, Text(4), "Orientation:", "%s %s %s %s %s %s"},
    {Columns_At, I32, "Nb colums:"},
    {Rows_At, I32, "Nb rows:"},
    Open_Text(Anatomy_At, "Anatomical ref:"),
};

/// The digits before the first '-'.
std::string Study_From_Name(std::string_view name) {
    std::string study;
    for (const char character : name.substr(0, name.find('-'))) {
        if (Is_Digit(character) && study.size() < Longest_Study_ID) study += character;
    }
    return study;
}

void Set_Identity(const Bytes& header, Image_Header& ima) {
    Pelm_Date_Set_Str(ima.g1.image_date, header.text(Date_At, 8), "yyyymmdd");
    Pelm_Time_Set_Str(ima.g1.image_time, header.text(Time_At, 6), "hhmmss");
    ima.g1.study_ID = Study_From_Name(ima.name);
    ima.g1.series_num = header.i32(Series_Number_At);
    ima.g1.image_num = header.i32(Image_Number_At);
    Set_If_Empty(ima.g1.study_comment, Text_At(header, Study_Comment_At));
    Set_If_Empty(ima.g1.series_comment, Text_At(header, Series_Comment_At));
    Set_If_Empty(ima.g3.write().hospital_name, Text_At(header, Hospital_At));
    Set_If_Empty(ima.g3.write().patient_ID, Text_At(header, Patient_ID_At));
    Set_Name(ima.g3.write().patient_name, header, Patient_Name_At, Header_Size - Patient_Name_At);
    Set_If_Empty(ima.g4.model, Text_At(header, Model_At));
    Set_If_Empty(ima.g4.anatomical_location, Text_At(header, Anatomy_At));
}

void Set_Geometry(const Bytes& header, Image_Header& ima) {
    const auto real = [&](int at) { return static_cast<float>(header.f64(at)); };
    ima.x = Narrow<uint16_t>(header.i32(Columns_At)).value_or(0);
    ima.y = Narrow<uint16_t>(header.i32(Rows_At)).value_or(0);
    ima.g1.position = Vect_At<double>(header, Position_At);
    ima.g1.voxel_size.z = real(Thickness_At);
    ima.g1.image_extent.x = real(FOV_Horizontal_At);
    ima.g1.image_extent.y = real(FOV_Vertical_At);
    ima.g4.table_position = real(Table_Position_At);
    ima.g4.gantry_tilt = real(Gantry_Tilt_At);

    for (const Side& side : Sides) {
        if (header.get<char>(Left_Side_At) == side.letter) ima.g1.slice_org_horiz = side.code;
        if (header.get<char>(Top_Side_At) == side.letter) ima.g1.slice_org_vert = side.code;
    }
    if (Has_Edges(ima)) ima.image_flags |= Image_Flag::Direction_H_Given;
    ima.scan_type = Scan_Type_From_Edges(ima);
}

void Siemens_SomatomPlus4_Read_Header_2(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Dump_Heading(context, "------ SIEMENS SOMATOM PLUS 4 raw ------");
    Dump_Table(context, header, Fields, Style);
    Set_Identity(header, ima);
    Set_Geometry(header, ima);
    Set_CT_Pixels(ima);
    ima.g2.pix_swap = Byte_Order::Big;
}

}  // namespace

bool Siemens_SomatomPlus4_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Start_Record(ima, Modality::CT);
    const auto header = Read_Fixed_Header(context, ima, Header_Size, Byte_Order::Big);
    if (header) Siemens_SomatomPlus4_Read_Header_2(context, *header, ima);
    return header.has_value();
}

namespace {

using enum Format_Code;

constexpr Format_Row Siemens_Somatom_Plus_4_Rows[] = {
    {Siemens_Somatom_Plus_4, Siemens_SomatomPlus4_Read_Header, siemens::Refuse_Compressed_Native},
};

constexpr Signature Siemens_Somatom_Plus_4_Signatures[] = {
    {Head::Text, Siemens_Somatom_Plus_4, 0, "SIEMENS DATA SET"},
};

}  // namespace

constexpr Format_Entry Siemens_Somatom_Plus_4_Format = {Siemens_Somatom_Plus_4_Rows, Siemens_Somatom_Plus_4_Signatures};

}  // namespace pelm
