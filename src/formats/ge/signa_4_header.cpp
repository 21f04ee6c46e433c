#include "formats/common/fields.h"
#include "formats/ge/signa_blocks.h"
#include "formats/ge/signa_fields.h"
#include "formats/ge/signa_names.h"
#include "foundation/format.h"

namespace pelm {
namespace {

using namespace field;
using namespace signa;

namespace exam {
constexpr int Number_At = 7;
constexpr int Hospital_At = 9;
constexpr int Magnet_At = 77;
constexpr int Patient_ID_At = 81;
constexpr int Patient_Name_At = 93;
constexpr int Age_At = 117;
constexpr int Physician_At = 205;
constexpr int Radiologist_At = 237;
constexpr int Description_At = 272;
constexpr int Type_At = 294;
}  // namespace exam

namespace serie {
constexpr int Number_At = 9;
constexpr int Date_At = 15;
constexpr int Description_At = 19;
constexpr int Scan_Type_At = 70;
constexpr int Position_At = 72;
constexpr int Entry_At = 76;
constexpr int Anatomical_Reference_At = 80;
constexpr int Protocol_At = 86;
}  // namespace serie

namespace image {
constexpr int Number_At = 11;
constexpr int Date_At = 17;
constexpr int Duration_At = 21;
constexpr int Matrix_X_At = 29, Matrix_Y_At = 31;
constexpr int IV_Agent_At = 69, Oral_Agent_At = 84;
constexpr int Contrast_Mode_At = 103;
constexpr int Plane_At = 111;
constexpr int Scout_Type_At = 119;
constexpr Geometry_Offsets Geometry = {.thickness = 25, .pixel_size = 49, .scan_spacing = 113, .corners = 150};

// CT
constexpr int Table_Height_At = 201;
constexpr int Generator_At = 211;

// MR
constexpr int Times_At = 189;
constexpr int Echo_Number_At = 207;
}  // namespace image

template <int Decimals>
std::optional<std::string> With_Bits(const Bytes& block, const Dump_Field& field) {
    return String_Format("%-10.*f (0x%08x)", Decimals, block.f32(field.offset), block.u32(field.offset));
}

constexpr const char* Patient_Positions[] = {"?", "Supine", "Prone",           "", "Decubitus Left", "",
                                             "",  "",       "Decubitus Right", ""};

constexpr Dump_Style Style{.label_width = -30, .before_value = MARK_BLUE " "};
constexpr Dump_Field Suite_Fields[] = {
    {0, Text(4), "Suite ID:"},
    {6, I8, "Disk ID:"},
    {7, Text(13), "Product ID:"},
    {19, Text(2), "Advantage Version (cre):"},
    {21, Text(2), "Advantage Version (cur):"},
};
constexpr Dump_Field Exam_Fields[] = {
    {0, Text(4), "Suite ID:"},
    {exam::Number_At, I16, "Exam number:"},
    {exam::Hospital_At, Text(32), "Hospital:"},
    {exam::Patient_ID_At, Text(12), "Patient ID:"},
    {exam::Patient_Name_At, Text(25), "Patient Name:"},
    Shown(exam::Age_At, I16, "Patient age:", Age_Text),
    Coded(121, "Patient sex:", Sexes),
    {123, I32, "Patient weight:"},
    Coded(127, "Trauma Flag:", Off_On),
    {129, Text(61), "Patient History:", "\n           %s"},
    Shown(201, I32, "Exam date:", Instant_Text),
    {exam::Physician_At, Text(32), "Referring Physician:"},
    {exam::Radiologist_At, Text(32), "Diagnostic/Radiologist:"},
    {269, Text(3), "Operator:"},
    {exam::Description_At, Text(22), "Exam Description:"},
    {exam::Type_At, Text(2), "Exam Type:"},
    Coded(296, "Exam Format:", Exam_Formats),
    {306, Text(7), "Creator Suite and Host:"},
    Shown(314, I32, "Last Change:", Instant_Text),
    {320, Text(13), "Memory allocated by:"},
    {338, Text(2), "Advantage Version (cre):"},
    {340, Text(2), "Advantage Version (cur):"},
};
constexpr Dump_Field Detector_Fields[] = {
    Coded(41, "Detector Type:", Detector_Types), {43, I32, "Number of cells in det:"},
    Real(47, "Cell number at Theta:"),           Real(51, "Cell spacing:"),
    Real(55, "Distance source-detect.:"),        Real(59, "Distance source-iso:"),
};
constexpr Dump_Field Serie_Fields[] = {
    {0, Text(4), "Serie ID:"},
    {serie::Number_At, I16, "Serie number:"},
    Shown(serie::Date_At, I32, "Serie date:", Instant_Text),
    {serie::Description_At, Text(29), "Serie descript:"},
    {48, Text(8), "Primary receiver host:"},
    {56, Text(8), "Archive host:"},
    Coded(64, "Serie Type:", Serie_Types),
    Coded(serie::Scan_Type_At, "Scan Type:", Scan_Types),
    Coded(serie::Position_At, "Patient Position:", Patient_Positions, I32),
    Coded(serie::Entry_At, "Patient Entry:", Patient_Entries, I32),
    {serie::Anatomical_Reference_At, Text(3), "Anatomical ref:"},
    {serie::Protocol_At, Text(25), "Scan protocol:"},
};
constexpr Dump_Field Image_Identity_Fields[] = {
    {0, Text(4), "Image ID:"},
    {image::Number_At, I16, "Image number:"},
    Shown(image::Date_At, I32, "Image date:", Instant_Text),
};
constexpr Dump_Field Image_Fields[] = {
    Real(25, "Image thickness:"),
    {image::Matrix_X_At, I16, "Image mat size x:"},
    {image::Matrix_Y_At, I16, "Image mat size y:"},
    Real(33, "FOV x (mm):"),
    Real(37, "FOV y (if different):"),
    Real(41, "Image dim x:"),
    Real(45, "Image dim y:"),
    Shown(49, F32, "Pixel size x:", With_Bits<5>),
    Shown(53, F32, "Pixel size y:", With_Bits<5>),
    {image::IV_Agent_At, Text(17), "IV Contrast Agent:"},
    {image::Oral_Agent_At, Text(17), "Oral Contrast Agent:"},
    Coded(image::Contrast_Mode_At, "Image Contrast Mode:", Contrast_Modes),
    Shown(image::Plane_At, I16, "Plane Type:", Name_Text<GE_SIGNA_Plane_Name>),
    Real(113, "Scan spacing (mm):"),
    {117, I16, "Image compression:"},
    Coded(image::Scout_Type_At, "Scout Type:", Scout_Types),
    {121, Text(1), "RAS image location:"},
    Real(122, "Image location:"),
    Real(126, "Center R coord of plane image:"),
    Real(130, "Center A coord of plane image:"),
    Real(134, "Center S coord of plane image:"),
    Real(138, "Normal R coord:"),
    Real(142, "Normal A coord:"),
    Real(146, "Normal S coord:"),
    Real(150, "R Coord of Top LH Corner:"),
    Real(154, "A Coord of Top LH Corner:"),
    Real(158, "S Coord of Top LH Corner:"),
    Real(162, "R Coord of Top RH Corner:"),
    Real(166, "A Coord of Top RH Corner:"),
    Real(170, "S Coord of Top RH Corner:"),
    Shown(174, F32, "R Coord of Bottom RH Corner:", With_Bits<2>),
    Shown(178, F32, "A Coord of Bottom RH Corner:", With_Bits<2>),
    Shown(182, F32, "S Coord of Bottom RH Corner:", With_Bits<2>),
    {186, Text(3), "Foreign image revision:"},
};
constexpr Dump_Field CT_Fields[] = {
    Real(189, "Scout start location:"),
    Real(193, "Scout end location:"),
    Real(197, "Table speed:"),
    Real(image::Table_Height_At, "Table Height:"),
    {211, I32, "Generator setting:", "%d (KVolt)"},
    {215, I32, "Generator setting:", "%d (MAmp"},
    Real(219, "Gantry Tilt:"),
    {223, I32, "Azimuth:"},
    Shown(273, I32, "Scan Type:", Name_Text<GE_SIGNA_Scan_Mode_Name>),
    Shown(301, I16, "Axial Type:", Name_Text<GE_SIGNA_Sfov_Type_Name>),
    Shown(309, I16, "Recon Algo:", Name_Text<GE_SIGNA_Recon_Algo_Name>),
};
constexpr Dump_Field MR_Fields[] = {
    {189, I32, "Repetition time:  (TR)"},
    {193, I32, "Invertion time:   (TI)"},
    {197, I32, "Echo time:        (TE)"},
    {201, I32, "Second Echo time: (TE2)"},
    {205, I16, "number of echos:"},
    {image::Echo_Number_At, I16, "Echo number:"},
    Real(209, "Table Delta:"),
    Real(213, "Number of Excitations:"),
    Coded(217, "Continuous Slices Flag:", No_Yes),
    {219, I16, "Cardiac Heart Rate:"},
    Real(225, "Average SAR:"),
    Real(229, "Peak SAR:"),
    {233, I16, "Monitor SAR Flag:"},
    {235, I16, "Trigger win:"},
};

void Dump_Block(Window_Handle context, const char* name, const Bytes& block, std::span<const Dump_Field> fields) {
    Dump_Heading(context, String_Format("------ GE Signa_4 %s header ------", name));
    Dump_Table(context, block, fields, Style);
}

void Warn_Bad_Position(Window_Handle context, int code) { Report_Warning(context, "Bad patient position (%d)", code); }

}  // namespace

void GE_SIGNA_4_Header_Suite(Window_Handle context, const Bytes& block, Image_Header&) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Block(context, "Suite", block, Suite_Fields);
}

void GE_SIGNA_4_Header_Exam(Window_Handle context, const Bytes& block, Image_Header& ima) {
    using namespace exam;
    Trace_Entry(context, Level::Trace_4);
    Dump_Block(context, "Exam", block, Exam_Fields);
    ima.modality = Modality_At(block, Type_At);
    if (ima.modality == Modality::CT) {
        Dump_Table(context, block, Detector_Fields, Style);
    } else {
        ima.g4.mr.write().field_strength = Tesla_At(block, Magnet_At);
        Dump_Value(context, Style, "Magnet Strength:", "%.2f Tesla", ima.g4.mr->field_strength);
    }

    ima.g1.study_num = block.i16(Number_At);
    Set_If_Empty(ima.g1.study_comment, block.trimmed(Description_At, 22));
    Set_If_Empty(ima.g3.write().hospital_name, block.trimmed(Hospital_At, 32));
    Set_If_Empty(ima.g3.write().patient_ID, block.trimmed(Patient_ID_At, 12));
    Set_Name(ima.g3.write().patient_name, block, Patient_Name_At, 25);
    Set_Name(ima.g3.write().physician_name, block, Physician_At, 32);
    Set_Name(ima.g3.write().radiologist_name, block, Radiologist_At, 32);
    Set_Age_And_Sex(ima.g3.write(), block, Age_At);
}

void GE_SIGNA_4_Header_Serie(Window_Handle context, const Bytes& block, Image_Header& ima) {
    using namespace serie;
    Trace_Entry(context, Level::Trace_4);
    Dump_Block(context, "Serie", block, Serie_Fields);

    ima.g1.series_num = block.i16(Number_At);
    Set_If_Empty(ima.g1.series_comment, block.trimmed(Description_At, 29));
    Set_If_Empty(ima.g3.write().comments[0], block.trimmed(Protocol_At, 25));
    Set_If_Empty(ima.g4.anatomical_reference, block.trimmed(Anatomical_Reference_At, 3));
    Set_Instant(ima.g1.series_date, ima.g1.series_time, block.i32(Date_At));
    Replace_Scan_Type(ima, block.i16(Scan_Type_At));

    ima.g3.write().patient_position = Position_Of(block.i32(Position_At));
    if (ima.g3->patient_position == Patient_Position::Unknown) Warn_Bad_Position(context, block.i32(Position_At));
    ima.g3.write().patient_entry = Entry_Of(block.i32(Entry_At));
    if (ima.g3->patient_entry == Patient_Entry::Unknown) Warn_Bad_Position(context, block.i32(Entry_At));
}

bool GE_SIGNA_4_Header_Image(Window_Handle context, const Bytes& block, Image_Header& ima) {
    using namespace image;
    Trace_Entry(context, Level::Trace_4);
    ima.g4.scan_time = Seconds_At(block, Duration_At, ima.modality);
    Dump_Block(context, "Image", block, Image_Identity_Fields);
    Dump_Value(context, Style, "Duration of scan:", "%.2f", ima.g4.scan_time);
    Dump_Table(context, block, Image_Fields, Style);

    if (ima.modality == Modality::CT) {
        Dump_Table(context, block, CT_Fields, Style);
        ima.g4.table_height = block.f32(Table_Height_At);
        Set_Generator_And_Tilt(ima.g4, block, Generator_At);
        Set_Contrast(ima, block, block.i16(Contrast_Mode_At), IV_Agent_At, Oral_Agent_At);
    } else {
        Dump_Table(context, block, MR_Fields, Style);
        Set_MR_Times(ima.g4.mr.write(), block, Times_At);
        ima.g4.mr.write().echo_number = block.u16(Echo_Number_At);
    }

    ima.g1.image_num = block.i16(Number_At);
    Set_Instant(ima.g1.image_date, ima.g1.image_time, block.i32(Date_At));
    ima.scan_type = Plane_Of(block.i16(Plane_At));
    Add_Scout_Plane(ima, block.i16(Scout_Type_At));
    if (!Image_Set_Size(context, ima, block.i16(Matrix_X_At), block.i16(Matrix_Y_At))) return false;
    Set_Geometry(ima, block, Geometry);
    return true;
}

}  // namespace pelm
