#include "formats/ge/sytec.h"

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/fixed_header.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Header_Size = 5820;

constexpr int Hospital_At = 126;
constexpr int Patient_ID_At = 204;
constexpr int Patient_Name_At = 217;
constexpr int Study_Instant_At = 328;
constexpr int Study_Description_At = 402;
constexpr int Scan_Type_At = 1124;
constexpr int Series_Instant_At = 1172;
constexpr int Series_Description_At = 1176;
constexpr int Reference_At = 1240;
constexpr int Exam_Number_At = 2192;
constexpr int Series_Number_At = 2194;
constexpr int Image_Number_At = 2196;
constexpr int Image_Instant_At = 2204;
constexpr int Duration_At = 2208;
constexpr int Thickness_At = 2212;
constexpr int Columns_At = 2216;
constexpr int Rows_At = 2218;
constexpr int FOV_At = 2220;
constexpr int Extent_X_At = 2228;
constexpr int Extent_Y_At = 2232;
constexpr int Pixel_Size_X_At = 2236;
constexpr int Pixel_Size_Y_At = 2240;
constexpr int Scout_Orientation_At = 2310;
constexpr int Table_Position_At = 2316;
constexpr int Centre_At = 2320;
constexpr int Corner_A_At = 2344;
constexpr int Corner_B_At = 2356;
constexpr int Corner_C_At = 2368;
constexpr int Voltage_At = 2408;
constexpr int Current_At = 2412;
constexpr int Tilt_At = 2416;
constexpr int Bits_At = 3256;

constexpr int Axial_Scan = 1;
constexpr int Scout_Scan = 3;
constexpr const char* Scout_Orientations[] = {nullptr, "ap", "lateral"};

constexpr int Fill = -1500;
constexpr float Intercept = -1024;

constexpr Dump_Style Style{.label_width = -22, .before_value = MARK_BLUE};
constexpr const char* Length = "%.2f mm";
constexpr Dump_Field Identity_Fields[] = {
    {.offset = Study_Instant_At, .type = I32, .label = "Date of study:", .to_text = Instant_Text},
    {Study_Description_At, Text(40), "study desc:"},
    {425, Text(4), "modality:"},
    {.offset = Series_Instant_At, .type = I32, .label = "Date of serie:", .to_text = Instant_Text},
    {Series_Description_At, Text(40), "serie desc:"},
    {.offset = Image_Instant_At, .type = I32, .label = "Date of image:", .to_text = Instant_Text},
    {Patient_Name_At, Text(24), "Patient Name:"},
    {Patient_ID_At, Text(12), "Patient ID:"},
    {Exam_Number_At, I16, "Exam  number:"},
    {Series_Number_At, I16, "Serie number:"},
    {Image_Number_At, I16, "Image number:"},
};
constexpr Dump_Field Image_Fields[] = {
    {1280, F32, "Serie start:", Length},
    {1288, F32, "Serie end:", Length},
    {Table_Position_At, F32, "Table position:", Length},
    {Thickness_At, F32, "Image thickness:", Length},
    {FOV_At, F32, "Field of view:", Length},
    {Duration_At, F32, "scan duration:", "%.2f s"},
    {Extent_X_At, F32, "Image dim x:", Length},
    {Extent_Y_At, F32, "Image dim y:", Length},
    {Pixel_Size_X_At, F32, "Image x pix size:", "%g mm"},
    {Pixel_Size_Y_At, F32, "Image y pix size:", "%g mm"},
    {3264, I32, "window width:"},
    {3268, I32, "window level:"},
    {Centre_At, F32, "Slice center X:", Length},
    {Centre_At + 4, F32, "Slice center Y:", Length},
    {Centre_At + 8, F32, "Slice center Z:", Length},
    {Tilt_At, F32, "Gantry Tilt:", "%.2f"},
};

void Dump_Scan_Type(Window_Handle context, const Bytes& header) {
    const int type = header.i16(Scan_Type_At);
    if (type == Axial_Scan) Dump_Value(context, Style, "San type:", "Axial");
    if (type != Scout_Scan) return;
    Dump_Value(context, Style, "San type:", "Scout");
    if (const char* name = Code_Name(Scout_Orientations, header.i16(Scout_Orientation_At), nullptr)) {
        Dump_Value(context, Style, "Orientation:", "%s", name);
    }
}

void Dump_Header(Window_Handle context, const Bytes& header) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, "------ ------ Header Sytec------ ------");
    Dump_Table(context, header, Identity_Fields, Style);
    Dump_Scan_Type(context, header);
    Dump_Table(context, header, Image_Fields, Style);
    Dump_Rule(context);
}

void Set_Identity(const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    Set_If_Empty(ima.g3.write().hospital_name, header.trimmed(Hospital_At, 32));
    Set_Name(ima.g3.write().patient_name, header, Patient_Name_At, 24);
    Set_If_Empty(ima.g3.write().patient_ID, header.trimmed(Patient_ID_At, 12));
    Set_If_Empty(g1.study_comment, header.trimmed(Study_Description_At, 40));
    Set_If_Empty(g1.series_comment, header.trimmed(Series_Description_At, 40));
    Set_If_Empty(ima.g4.anatomical_reference, header.trimmed(Reference_At, 40));

    Set_Instant(g1.study_date, g1.study_time, header.i32(Study_Instant_At));
    Set_Instant(g1.series_date, g1.series_time, header.i32(Series_Instant_At));
    Set_Instant(g1.image_date, g1.image_time, header.i32(Image_Instant_At));
    g1.study_num = header.i16(Exam_Number_At);
    g1.series_num = header.i16(Series_Number_At);
    g1.image_num = header.i16(Image_Number_At);
}

/// The direction of an edge that starts at corner B.
Vect Edge_Direction(const Bytes& header, int corner_at) {
    Vect direction = (Vect_At(header, corner_at) - Vect_At(header, Corner_B_At)).Normalize();
    direction.y = -direction.y;
    return direction;
}

void Set_Geometry(const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    g1.position = Vect_At(header, Centre_At);
    g1.image_extent.x = header.f32(Extent_X_At);
    g1.image_extent.y = header.f32(Extent_Y_At);
    g1.spacing.x = header.f32(Pixel_Size_X_At);
    g1.spacing.y = header.f32(Pixel_Size_Y_At);
    g1.voxel_size.z = header.f32(Thickness_At);
    g1.direction_h = Edge_Direction(header, Corner_A_At);
    g1.direction_v = Edge_Direction(header, Corner_C_At);
    ima.image_flags |= Image_Flag::Directions_Given;

    ima.g3.write().patient_position = Patient_Position::Supine;
    ima.g3.write().patient_entry = Patient_Entry::Head_First;
    if (header.i16(Scan_Type_At) == Axial_Scan) ima.scan_type = Scan_Type::Axial;
    if (header.i16(Scan_Type_At) == Scout_Scan) ima.scan_type = Scan_Type::Scout;
}

void Set_Technique(const Bytes& header, Image_Group_Equipment& g4) {
    g4.table_position = header.f32(Table_Position_At);
    g4.scan_time = header.f32(Duration_At);
    g4.gantry_tilt = header.f32(Tilt_At);
    g4.recon_diameter = header.f32(FOV_At);
    g4.kvp = static_cast<float>(header.i32(Voltage_At));
    g4.tube_current = static_cast<float>(header.i32(Current_At));
}

bool GE_Sytec_Read_Header_2(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Header(context, header);

    const auto bits = Narrow<uint8_t>(header.i32(Bits_At));
    if (!bits) {
        return Report_Error(context, "Invalid bits per pixel (" MARK_BLUE "%d" MARK_BLACK ")", header.i32(Bits_At));
    }
    ima.modality = Modality::CT;
    Image_Set_Bits(ima, *bits, *bits, true);
    ima.g2.pix_plane = 1;
    ima.g2.pix_fill = Fill;
    ima.g2.intercept = Intercept;

    Set_Identity(header, ima);
    Set_Geometry(header, ima);
    Set_Technique(header, ima.g4);
    return Image_Set_Size(context, ima, header.i16(Columns_At), header.i16(Rows_At));
}

}  // namespace

bool GE_Sytec_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Big;
    Set_If_Empty(ima.g4.manufacturer, "GE");
    Set_If_Empty(ima.g4.model, "Sytec");

    const auto header = Read_Fixed_Header(context, ima, Header_Size, Byte_Order::Big);
    return header && GE_Sytec_Read_Header_2(context, *header, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row GE_Sytec_Rows[] = {
    {GE_Sytec, GE_Sytec_Read_Header, Nothing_To_Prepare},
};

constexpr Signature GE_Sytec_Signatures[] = {
    {Head::Short, GE_Sytec, 7, "Sytec"},
};

}  // namespace

constexpr Format_Entry GE_Sytec_Format = {GE_Sytec_Rows, GE_Sytec_Signatures};

}  // namespace pelm
