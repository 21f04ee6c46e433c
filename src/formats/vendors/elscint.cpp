#include "formats/vendors/elscint.h"

#include <algorithm>

#include "formats/common/checks.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/sign_extend.h"
#include "foundation/format.h"
#include "image/orientation.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Header_Size = 1024;
constexpr int Pixels_At = 3072;

constexpr int Patient_Name_At = 4;
constexpr int Patient_ID_At = 24;
constexpr int Study_Number_At = 38;
constexpr int Image_Number_At = 40;
constexpr int Slice_Type_At = 43;
constexpr int Doctor_At = 100;
constexpr int Comments_At = 120;
constexpr int Birth_Date_At = 160;
constexpr int Sex_At = 162;
constexpr int Scan_Date_At = 180;
constexpr int Scan_Circle_At = 184;
constexpr int Scan_Angle_At = 188;
constexpr int Table_Position_At = 192;
constexpr int Table_Height_At = 194;
constexpr int Tilt_At = 196;
constexpr int Swivel_At = 198;
constexpr int Thickness_At = 200;
constexpr int Bed_Travel_At = 216;  // from slice to slice, or the whole length of a scout
constexpr int Voltage_At = 218;
constexpr int Current_At = 220;
constexpr int Exposure_At = 222;
constexpr int Scan_Time_At = 226;
constexpr int Image_Flag_At = 300;
constexpr int Filter_At = 332;
constexpr int View_Flag_At = 348;
constexpr int Columns_At = 370;
constexpr int Rows_At = 372;
constexpr int Pixel_Size_At = 374;
constexpr int Coding_At = 376;
constexpr int Side_Flag_At = 378;
constexpr int X_Center_At = 384;
constexpr int Y_Center_At = 386;
constexpr int Window_Center_At = 398;
constexpr int Window_Width_At = 400;
constexpr int Hospital_At = 570;

constexpr uint32_t Image_Rotational = 0x01;

constexpr uint8_t View_Head_First = 0x01;
constexpr uint8_t View_Supine = 0x02;
constexpr uint8_t View_Coronal = 0x04;
constexpr uint8_t View_Clockwise = 0x80;

constexpr uint16_t Side_From_Left = 0x02;
constexpr uint16_t Side_Unreliable = 0x10;

constexpr double Pixel_Size_Unit = 1.0 / 256;
constexpr int Air = -1000;  // stored as 0

float Tenths(const Bytes& header, int at) { return static_cast<float>(header.i16(at) * 0.1); }
float Hundredths(const Bytes& header, int at) { return static_cast<float>(header.i16(at) * 0.01); }

/// Five bits of day, four of month and seven of year.
Pelm_Date Birth_Date(const Bytes& header) {
    Pelm_Date date;
    if (header.u8(Birth_Date_At) == 0 || header.u8(Birth_Date_At + 1) == 0) return date;
    const int bits = header.u16(Birth_Date_At);
    Pelm_Date_Set(date, 1900 + (bits >> 9), (bits >> 5) & 0xF, bits & 0x1F);
    return date;
}

// ---- The listing ----

using Line = std::optional<std::string>;

constexpr Named_Code Slice_Types[] = {
    {0, "rotational"},
    {1, "surview"},
    {2, "surview planned"},
    {3, "surview executed"},
    {4, "oblique"},
    {5, "combine"},
    {6, "tlct"},
    {7, "rtp"},
    {8, "multiformat"},
    {9, "3D"},
    {10, "3D case"},
    {11, "stereotaxis"},
    {51, "minisurview invisible"},
    {52, "3D case tissue invisible"},
    {100, "raw rot"},
    {101, "prep data rot"},
    {102, "filter data rot"},
    {103, "back project. data rot"},
    {104, "raw surv."},
    {105, "surview prep data"},
};

Line Slice_Type_Text(const Bytes& header, const Dump_Field& field) {
    const char* name = Code_Name(Slice_Types, header.u8(field.offset), nullptr);
    return name ? String_Format(" %s", name) : Line();
}

Line Birth_Date_Text(const Bytes& header, const Dump_Field& field) {
    const Pelm_Date date = Birth_Date(header);
    if (!Is_Set(date)) return "not present";
    return String_Format("%s" MARK_BLACK " (from %02X %02X)", Pelm_Date_Time_To_Str(date, {}).c_str(),
                         header.u8(field.offset), header.u8(field.offset + 1));
}

constexpr Dump_Style Style{.before_value = MARK_BLUE};
constexpr Dump_Field Patient_Fields[] = {
    {.offset = Slice_Type_At, .type = U8, .label = "Slice type:      ", .to_text = Slice_Type_Text},
    {Hospital_At, Text(20), "Hospital Name:    ", "%20.20s"},
    {Patient_Name_At, Text(20), "Patient Name:     ", "%20.20s"},
    {Patient_ID_At, Text(13), "Patient ID:       ", "%13.13s"},
    {.offset = Birth_Date_At, .type = U16, .label = "Date of Birth:    ", .to_text = Birth_Date_Text},
    {Sex_At, Text(1), "Patient Sex:      ", "%1.1s"},
    {Doctor_At, Text(20), "Doctor:           ", "%20.20s"},
    {Comments_At, Text(40), "Comments:         ", "%40.40s"},
};
constexpr Dump_Field Size_Fields[] = {
    {Study_Number_At, U16, "Study number:     "},
    {Image_Number_At, U16, "Image number:     "},
    {.offset = Scan_Date_At, .type = I32, .label = "Date of scan:     ", .to_text = Instant_Text},
    {Columns_At, I16, "Image resol x:   ", " %-d"},
    {Rows_At, I16, "Image resol y:   ", " %-d"},
    {Pixel_Size_At, I16, "Image x pix size:", " %-.4g mm", {}, Pixel_Size_Unit},
    {Pixel_Size_At, I16, "Image y pix size:", " %-.4g mm", {}, Pixel_Size_Unit},
    {Thickness_At, I16, "Image thickness: ", " %-.2g mm", {}, 0.1},
};
constexpr Dump_Field Scan_Fields[] = {
    {382, I16, "Original Zoom:    ", " %-.4f", {}, 0.01},
    {X_Center_At, I16, "Original X center:", " %-.4f mm", {}, 0.01},
    {Y_Center_At, I16, "Original y center:", " %-.4f mm", {}, 0.01},
    {388, I16, "Original rot. angle:", " %d deg"},
    {390, I16, "Current Zoom:    ", " %-.4f", {}, 0.01},
    {392, I16, "Current X center:", " %-.4f mm", {}, 0.01},
    {394, I16, "Current y center:", " %-.4f mm", {}, 0.01},
    {396, I16, "Current rot. angle:", " %d deg"},
    {340, I16, "start traverse angle: ", " %-d"},
    {Scan_Angle_At, I16, "Scan angle:  ", "          %-d deg"},
    {Table_Position_At, I16, "Table position:  ", " %-.2f mm", {}, 0.1},
    {Table_Height_At, I16, "Table height:    ", " %-.2f mm", {}, 0.1},
    {Slice_Type_At, U8, "Slice type flag: ", " 0x%02x"},
    {Image_Flag_At, U32, "image flag:      ", " 0x%08x"},
    {View_Flag_At, U8, "view dir flag:   ", " 0x%02x"},
    {Side_Flag_At, U16, "left/right flag: ", " 0x%04x"},
    {Window_Center_At, I16, "window Center:   ", " %-d"},
    {Window_Width_At, I16, "window Width:    ", " %-d"},
    {Tilt_At, I16, "Gantry Tilt:     ", " %-.2f deg", {}, 0.01},
    {Swivel_At, I16, "Gantry Swivel:   ", " %-.2f deg", {}, 0.01},
    {Scan_Circle_At, I16, "Scan Circle:     ", " %-d mm"},
    {Voltage_At, I16, "Tube Voltage:    ", " %-d kv"},
    {Current_At, I16, "Tube Amp:        ", " %-d mA"},
    {Exposure_At, I16, "Exposure:        ", " %-d mAs"},
    {Filter_At, Text(2), "Filter:          ", " %2.2s"},
};

void Dump_Header(Window_Handle context, const Bytes& header, Scan_Type type) {
    const uint8_t view = header.u8(View_Flag_At);
    Dump_Heading(context, "------ ------ Elscint header ------ ------");
    Dump_Table(context, header, Patient_Fields, Style);
    Dump_Value(context, Style, "Patient Position:", " %s", view & View_Head_First ? "Head First" : "Feet First");
    Dump_Value(context, Style, "Patient Position:", " %s", view & View_Supine ? "Supine" : "Prone");
    Error_Fct(context, Header_Dump_Level, MARK_BLACK "Scan is %s", view & View_Coronal ? "coronal" : "not coronal");
    Dump_Table(context, header, Size_Fields, Style);
    Dump_Value(context, Style, type == Scan_Type::Axial ? "Bed Increment:   " : "Pilot Lenght:    ", " %-.2f mm",
               Tenths(header, Bed_Travel_At));
    Dump_Table(context, header, Scan_Fields, Style);
    Dump_Rule(context);
}

// ---- The record ----

Scan_Type Scan_Type_Of(const Bytes& header) {
    using enum Scan_Type_Bits;
    if (header.u32(Image_Flag_At) & Image_Rotational) return header.u8(View_Flag_At) & View_Coronal ? Coronal : Axial;
    switch (header.i16(Scan_Angle_At)) {
        case 0:
        case 180: return Scout | Coronal;
        case 90: return Scout | Sagittal;
        default: return Scout;
    }
}

void Set_Patient_And_Study(const Bytes& header, Image_Header& ima) {
    Image_Group_Patient& g3 = ima.g3.write();
    Set_If_Empty(g3.hospital_name, header.trimmed(Hospital_At, 20));
    Set_If_Empty(g3.patient_ID, header.trimmed(Patient_ID_At, 13));
    Set_Name(g3.patient_name, header, Patient_Name_At, 20);
    Set_Name(g3.physician_name, header, Doctor_At, 20);
    if (const Pelm_Date born = Birth_Date(header); Is_Set(born)) g3.birth_date = born;
    g3.patient_sex = header.get<char>(Sex_At);

    const uint8_t view = header.u8(View_Flag_At);
    g3.patient_entry = view & View_Head_First ? Patient_Entry::Head_First : Patient_Entry::Feet_First;
    g3.patient_position = view & View_Supine ? Patient_Position::Supine : Patient_Position::Prone;

    Set_If_Empty(ima.g1.image_comment, header.trimmed(Comments_At, 40));
    ima.g1.study_num = header.u16(Study_Number_At);
    ima.g1.series_num = 0;
    ima.g1.image_num = header.u16(Image_Number_At);
    Set_Instant(ima.g1.image_date, ima.g1.image_time, header.i32(Scan_Date_At));
}

void Set_Pixel_Description(const Bytes& header, Image_Header& ima) {
    Image_Set_Bits(ima, 16, 12, false);
    ima.g2.pix_plane = 1;
    ima.g2.intercept = Air;
    ima.g2.storage_kind = Storage_Kind{header.u8(Coding_At)};
    ima.g2.window_center = header.i16(Window_Center_At) + Air;
    ima.g2.window_width = header.i16(Window_Width_At);

    Image_Group_Study& g1 = ima.g1;
    g1.spacing.x = g1.spacing.y = static_cast<float>(header.i16(Pixel_Size_At) * Pixel_Size_Unit);
    g1.spacing.z = Tenths(header, Bed_Travel_At);
    g1.voxel_size.x = g1.voxel_size.y = g1.spacing.x;
    g1.voxel_size.z = Tenths(header, Thickness_At);
}

void Set_Acquisition(const Bytes& header, Image_Header& ima) {
    Image_Group_Equipment& g4 = ima.g4;
    const float sign = ima.g3->patient_entry == Patient_Entry::Feet_First ? -1 : 1;
    g4.gantry_tilt = sign * Hundredths(header, Tilt_At);
    g4.gantry_slew = sign * Hundredths(header, Swivel_At);
    g4.table_position = Tenths(header, Table_Position_At);
    g4.table_height = Tenths(header, Table_Height_At);
    g4.scan_time = Tenths(header, Scan_Time_At);
    g4.kvp = header.i16(Voltage_At);
    g4.tube_current = header.i16(Current_At);
    g4.exposure = Has(ima.scan_type, Scan_Type::Scout) ? Tenths(header, Exposure_At) : header.i16(Exposure_At);
    g4.scan_diameter = header.i16(Scan_Circle_At);
    Set_If_Empty(g4.filter, header.trimmed(Filter_At, 2));
    g4.rotation_direction = header.u8(View_Flag_At) & View_Clockwise ? Rotation_Direction::Clockwise
                                                                     : Rotation_Direction::Counter_Clockwise;
}

void Set_Slice_Origin(const Bytes& header, Image_Header& ima) {
    using enum Direction_Code;
    const uint16_t sides = header.u16(Side_Flag_At);
    const bool is_axial = ima.scan_type == Scan_Type::Axial;
    if (!is_axial || !(sides & Side_Unreliable)) ima.image_flags |= Image_Flag::Directions_Given;

    if (is_axial || Has(ima.scan_type, Scan_Type::Coronal)) {
        ima.g1.slice_org_horiz = sides & Side_From_Left ? From_Left : From_Right;
        ima.g1.slice_org_vert = is_axial ? From_Anterior : From_Head;
    } else if (Has(ima.scan_type, Scan_Type::Sagittal)) {
        ima.g1.slice_org_horiz = From_Anterior;
        ima.g1.slice_org_vert = From_Head;
    }
}

void Set_Position(Window_Handle context, const Bytes& header, Image_Header& ima) {
    const bool is_supine = ima.g3->patient_position == Patient_Position::Supine;
    Vect centre(0, is_supine ? ima.g4.table_height : -ima.g4.table_height, ima.g4.table_position);
    // The table position is that of the start of a scout.
    if (ima.scan_type != Scan_Type::Axial) centre.z += Tenths(header, Bed_Travel_At) / 2;
    if (ima.g3->patient_entry == Patient_Entry::Feet_First) centre.z = -centre.z;

    const auto [h, v, n] = Completed_Directions(context, ima);
    ima.g1.position = centre - h * Hundredths(header, X_Center_At) + v * Hundredths(header, Y_Center_At);
}

bool Elscint_Read_Header_2(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    ima.scan_type = Scan_Type_Of(header);
    Dump_Header(context, header, ima.scan_type);

    Set_If_Empty(ima.g4.manufacturer, "Elscint");
    ima.modality = Modality::CT;
    if (!Image_Set_Size(context, ima, header.i16(Columns_At), header.i16(Rows_At))) return false;
    Set_Patient_And_Study(header, ima);
    Set_Pixel_Description(header, ima);
    Set_Acquisition(header, ima);
    Set_Slice_Origin(header, ima);
    Set_Position(context, header, ima);
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    return true;
}

// ---- Coded rows ----

constexpr int Length_Table_Size = 2048;
constexpr int Most_Coded_Rows = 1022;

// A row is its first column, that pixel and a count, then the differences, then the last pixel.
constexpr int Start_Column_At = 0;
constexpr int First_Value_At = 2;
constexpr int Count_At = 4;
constexpr int Differences_At = 6;
constexpr int Shortest_Row = 4;  // in words
constexpr int Longest_Row = 5120;

constexpr int Long_Difference = 0x80;  // in the first of its two bytes
constexpr int Largest_Value = 4096;

bool Report_Bad_Line(Window_Handle context, size_t row) {
    Report_Error(context, "in Elscint Compression !");
    Error_Fct(context, Error_Level, "    " MARK_BOLD "\t\t Bad line length, line " MARK_BLUE "%zu", row);
    return false;
}

/// False when the row ends before its differences do.
bool Decode_Row(const Bytes& coded, std::span<int16_t> pixels) {
    const int64_t last_value_at = coded.size() - 2;
    int64_t at = Differences_At;
    const auto next_byte = [&]() -> int {
        const int64_t index = at < last_value_at ? at ^ 1 : at;  // the differences are stored with bytes exchanged
        return at++ < coded.size() ? coded.u8(index) : 0;
    };
    const int start = coded.i16(Start_Column_At);
    const auto put = [&](int step, int16_t value) {
        if (const int column = start + step; column >= 0 && column < std::ssize(pixels)) pixels[column] = value;
    };

    const int count = coded.i16(Count_At);
    int16_t value = coded.i16(First_Value_At);
    put(0, value);
    for (int step = 1; step < count; ++step) {
        const int first = next_byte();
        const int difference =
            first & Long_Difference ? Sign_Extend(first << 8 | next_byte(), 15) : Sign_Extend(first, 7);
        if (at > coded.size()) return false;

        const auto sum = static_cast<int16_t>(value + difference);
        if (sum >= 0 && sum <= Largest_Value) value = sum;
        put(step, value);
    }
    if (count != 0) put(count, coded.i16(last_value_at));
    return true;
}

}  // namespace

bool Elscint_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Position_Is_Centre;
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.ima_offset = Pixels_At;

    auto input = Image_Open(context, ima);
    const auto header = input ? input->Read(Header_Size) : std::nullopt;
    return header && Elscint_Read_Header_2(context, *header, ima);
}

bool Elscint_PreProc(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_5);
    if (ima.y > Most_Coded_Rows) {
        return Report_Error(context, "Too many rows for Elscint Compression! (" MARK_BLUE "%d" MARK_BLACK ")", ima.y);
    }
    auto input = Image_Open(context, ima);
    const auto lengths = input ? input->Read_At(Header_Size, Length_Table_Size) : std::nullopt;
    if (!lengths || !input->Seek(ima.ima_offset)) return false;

    Elscint_Line_Tables tables;
    for (int64_t row = 0; row < ima.y; ++row) {
        const int16_t length = lengths->i16(2 * row);
        if (length != 0 && (length < Shortest_Row || length > Longest_Row)) return Report_Bad_Line(context, row);
        tables.line_offset.push_back(static_cast<int32_t>(input->Position()));
        tables.line_length.push_back(length);

        const auto coded = input->Read(int64_t{2} * length);
        if (!coded) return false;
        const int16_t start = length != 0 ? coded->i16(Start_Column_At) : int16_t{0};
        tables.line_start.push_back(start);
        tables.line_stop.push_back(static_cast<int16_t>(length != 0 ? start + coded->i16(Count_At) : 0));
    }
    ima.g2.storage = std::move(tables);
    return true;
}

bool Elscint_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const auto* tables = Image_Storage<Elscint_Line_Tables>(context, ima);
    auto input = tables ? Image_Open(context, ima) : std::nullopt;
    if (!input || !Require_Plausible_Expansion(context, ima, input->Size())) return false;
    auto pixels = Image_Allocate_Pixels(context, ima, sizeof(int16_t));
    if (!pixels) return false;

    const std::span<int16_t> image = pixels->writable<int16_t>();
    const size_t rows = std::min<size_t>(ima.y, tables->line_length.size());
    for (size_t row = 0; row < rows; ++row) {
        if (tables->line_length[row] == 0) continue;
        const auto coded = input->Read_At(tables->line_offset[row], int64_t{2} * tables->line_length[row]);
        if (!coded) return false;
        if (!Decode_Row(*coded, image.subspan(row * ima.x, ima.x))) return Report_Bad_Line(context, row);
    }
    ima.data = std::move(*pixels);
    return true;
}

namespace {

using enum Format_Code;

constexpr Format_Row Elscint_Rows[] = {
    {Elscint, Elscint_Read_Header, Elscint_PreProc, Elscint_Read_Image},
};

constexpr Signature Elscint_Signatures[] = {
    {Head::Short, Elscint, 0, "\xCE\xFA"},
};

}  // namespace

constexpr Format_Entry Elscint_Format = {Elscint_Rows, Elscint_Signatures};

}  // namespace pelm
