#include "formats/other/medison.h"

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/fixed_header.h"
#include "formats/common/ultrasound.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Header_Size = 16384;
constexpr int CFM_Palette_At = 688;
constexpr int B_Switch_At = 750;
constexpr int B_Palette_At = 751;
constexpr int Angio_Palette_At = 771;
constexpr int Mode_At = 1220;
constexpr int Name_1_At = 1492, Name_2_At = 1546, Name_Width = 52;
constexpr int Hospital_1_At = 1600, Hospital_2_At = 1626, Hospital_Width = 25;
constexpr int Size_X_At = 3130, Size_Z_At = 3132, Size_Y_At = 3134;
constexpr int Pixel_X_At = 3152, Pixel_Z_At = 3156, Pixel_Y_At = 3160;  // nanometres

constexpr uint8_t Cartesian_Bit = 1, CFM_Bit = 2, Angio_Bit = 4;

constexpr Dump_Style Style{.before_value = MARK_BLUE};
constexpr Dump_Field Fields[] = {
    {Hospital_1_At, Text(Hospital_Width), "Hospital 1:     ", "%25.25s"},
    {Hospital_2_At, Text(Hospital_Width), "Hospital 2:     ", "%25.25s"},
    {Name_1_At, Text(Name_Width), "Patient Name 1: ", "%52.52s"},
    {Name_2_At, Text(Name_Width), "Patient Name 2: ", "%52.52s"},
    {Size_X_At, I16, "Image mat size x:     ", "%-4d"},
    {Size_Y_At, I16, "Image mat size y:     ", "%-4d"},
    {Size_Z_At, I16, "Image mat size z:     ", "%-4d"},
    {Pixel_X_At, I32, "Pixel size x:         ", "%-4d nm"},
    {Pixel_Y_At, I32, "Pixel size y:         ", "%-4d nm"},
    {Pixel_Z_At, I32, "Pixel size z:         ", "%-4d nm"},
};
constexpr Dump_Field Grey_Palette[] = {{B_Switch_At, U8, "B-Image Switch:       ", "%d Black&White Palette"}};
constexpr Dump_Field Colour_Palette[] = {
    {B_Switch_At, U8, "B-Image Switch:       ", "%d Color Palette"},
    {B_Palette_At, U8, "Palette for B-mode:  "},
};
constexpr Dump_Field CFM_Palette[] = {{CFM_Palette_At, U8, "Palette for CFM mode:"}};
constexpr Dump_Field Angio_Palette[] = {{Angio_Palette_At, U8, "Palette for Angio:   "}};

struct Mode {
    const char* name;
    std::span<const Dump_Field> palette = {};
    const char* label = "Data mode Switch:";
};

Mode Mode_Of(const Bytes& header) {
    const uint8_t bits = header.u8(Mode_At);
    if (bits & Cartesian_Bit) return {"Kartesian mode", {}, "Data mode:      "};
    if (bits & CFM_Bit) return {"CFM mode", CFM_Palette};
    if (bits & Angio_Bit) return {"Angio mode", Angio_Palette};
    return header.u8(B_Switch_At) == 0 ? Mode{"B-mode", Grey_Palette} : Mode{"B-mode", Colour_Palette};
}

void Dump_Header(Window_Handle context, const Bytes& header) {
    const Mode mode = Mode_Of(header);
    Dump_Heading(context, "------ ------ Medison Header ------ ------");
    Dump_Value(context, Style, mode.label, "0x%02x %s", header.u8(Mode_At), mode.name);
    Dump_Table(context, header, Fields, Style);
    Dump_Table(context, header, mode.palette, Style);
    Dump_Rule(context);
}

/// A text that fills its first field goes on in the second.
std::string Joined_Text(const Bytes& header, int first_at, int second_at, int width) {
    const std::string first = header.text(first_at, width);
    return std::ssize(first) < width ? first : first + header.text(second_at, width);
}

bool Medison_Read_Header_2(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Header(context, header);
    Set_Ultrasound_Defaults(ima);
    Set_Ultrasound_Directions(ima);

    Make_Pelm_Name_From_Str(ima.g3.write().patient_name, Joined_Text(header, Name_1_At, Name_2_At, Name_Width));
    Set_If_Empty(ima.g3.write().hospital_name,
                 String_Trim(Joined_Text(header, Hospital_1_At, Hospital_2_At, Hospital_Width)));

    const auto millimetres = [&](int at) { return static_cast<float>(header.i32(at)) / 1e6F; };
    ima.g1.spacing = {millimetres(Pixel_X_At), millimetres(Pixel_Y_At), millimetres(Pixel_Z_At), ima.g1.spacing.t};
    return Image_Set_Size(context, ima, header.i16(Size_X_At), header.i16(Size_Y_At), header.i16(Size_Z_At));
}

}  // namespace

bool Medison_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const auto header = Read_Fixed_Header(context, ima, Header_Size, Byte_Order::Big);
    return header && Medison_Read_Header_2(context, *header, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row Medison_Rows[] = {
    {Medison, Medison_Read_Header},
};

constexpr Signature Medison_Signatures[] = {
    {Head::Long, Medison, 1490, "ZZ", nullptr, 1492},
};

}  // namespace

constexpr Format_Entry Medison_Format = {Medison_Rows, Medison_Signatures};

}  // namespace pelm
