#include "formats/vendors/philips_hdl1.h"

#include <algorithm>
#include <cmath>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/text_field.h"
#include "formats/common/text_header.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/orientation.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Header_Size = 1024;
constexpr int Long_Header_Size = 8192;

constexpr int Columns_At = 66;
constexpr int Rows_At = 68;
constexpr int Scanogram_At = 109;
constexpr int Image_Code_At = 112;
constexpr int Compression_At = 120;
constexpr Text_Field System_Type{122, 4};
constexpr Text_Field Hospital{128, 20};
constexpr Text_Field Patient_Name{148, 26};
constexpr Text_Field Patient_ID{174, 9};
constexpr Text_Field Slice_Number{184, 4};
constexpr int Sex_At = 189;
constexpr Text_Field Birth_Date{190, 6};
constexpr Text_Field Exam_Date{196, 6};
constexpr Text_Field Exam_Time{202, 6};
constexpr Text_Field Thickness{214, 4};
constexpr Text_Field Slice_Position{232, 6};
constexpr int Left_Right_At = 270;
constexpr Text_Field Insertion{272, 2};
constexpr Text_Field Posture{274, 2};
constexpr Text_Field Comments[] = {{276, 26}, {302, 26}, {328, 26}, {354, 26}, {380, 26}};
constexpr int Pixel_Size_X_At = 416;  // micrometres, before magnification
constexpr int Pixel_Size_Y_At = 418;
constexpr int Magnification_At = 420;  // thousandths
constexpr int Zoom_Centre_X_At = 422;  // sixteenths of a pixel before magnification
constexpr int Zoom_Centre_Y_At = 424;
constexpr Text_Field Display_FOV{428, 4};
constexpr int Window_Level_At = 1020;
constexpr int Window_Width_At = 1022;

// CT only.
constexpr Text_Field Scan_Time{218, 4};
constexpr Text_Field Tube_Voltage{224, 3};
constexpr Text_Field Tube_Current{228, 3};
constexpr Text_Field Table_Height{238, 6};
constexpr Text_Field Gantry_Tilt{244, 4};
constexpr Text_Field Effective_FOV{252, 3};
constexpr Text_Field Scanogram_Mode{256, 3};
constexpr Text_Field Start_Position{434, 6};

// MR only.
constexpr Text_Field Pulse_Sequence{110, 2};
constexpr Text_Field TR{218, 4};
constexpr Text_Field TE{224, 3};
constexpr Text_Field TI{228, 3};
constexpr int Angulation_Axes_At = 242;
constexpr Text_Field Angulations[] = {{244, 4}, {248, 4}};
constexpr Text_Field Slice_Count{256, 3};
constexpr Text_Field Echo_Count{259, 1};
constexpr Text_Field Echo_Number{263, 1};
constexpr int Slice_Plane_At = 268;
constexpr Text_Field Angulation_Count{269, 1};
constexpr int Protocol_At = 406;
constexpr int Averages_At = 827;
constexpr int Frequency_At = 828;
constexpr int Field_Strength_At = 850;  // hundredths of a tesla
constexpr int MR_Scan_Time_At = 978;
constexpr Text_Field Receiving_Coil{982, 16};

constexpr Named_Value<Patient_Entry> Insertions[] = {{"HF", Patient_Entry::Head_First},
                                                     {"FF", Patient_Entry::Feet_First}};
constexpr Named_Value<Patient_Position> Postures[] = {
    {"S ", Patient_Position::Supine},
    {"P ", Patient_Position::Prone},
    {"RD", Patient_Position::Decubitus_Right},
    {"LD", Patient_Position::Decubitus_Left},
};

/// By the start of the system type.
constexpr Named_Value<const char*> MR_Models[] = {
    {"MP70", "MRP7000"}, {"MP20", "MRP20"}, {"MP50", "MRP5000"}, {"ARS", "AIRIS"}};

constexpr const char* Protocol_Sequences[] = {
    nullptr, "Scout", "SR", "SE", "IR", "GE", "GR", "Resp Gated (SE)", "ECG Gated (SE)",
};
constexpr const char* Protocol_Regions[] = {nullptr, "Head", "Head2", "Neck (C-Spine)", "Spine (L-Spine)"};

// ---- The listing ----

struct Listed_Field {
    Dump_Field field;
    Modality only = Modality::None;
};
constexpr Modality CT = Modality::CT;
constexpr Modality MR = Modality::MR;
constexpr Field_Type Code = Text(1);
constexpr const char* Quoted = "\"%s\"";

constexpr Dump_Style Style{.label_width = -24};
constexpr Listed_Field Listing[] = {
    {{0, Text(4), "Controler label:"}},
    {{50, U16, "Unit num.:"}},
    {{66, U16, "X-dir matrix size:"}},
    {{68, U16, "Y-dir matrix size:"}},
    {{100, Text(4), "System ID:"}},
    {{104, Text(4), "version num.:"}},
    {{108, Code, "Data kind:", "\"%s\" (I=Image, R=raw)"}},
    {{109, Code, "CT/Scano:", "\"%s\" (C=CT, S=scanogram)"}, CT},
    {{109, Code, "CT/Scano:", "\"%s\" (C=normal, S=scanogram)"}, MR},
    {{110, Code, "Dynamic scan:", "\"%s\" (blank=normal, D=dynamic)"}, CT},
    {{110, Text(2), "Pulse sequence:"}, MR},
    {{111, Code, "Online zoom:", "\"%s\" (blank=normal, Z=zoom)"}, CT},
    {{112, Code, "Offline zoom:", "\"%s\" (blank=normal, Z=zoom)"}, CT},
    {{112, Code, "Image Type:", "\"%s\" (A=absolute, R=real, I=imaginary, P=phase)"}, MR},
    {{113, Code, "MPR image:", "\"%s\" (blank=normal, S, C, O)"}, CT},
    {{113, Code, "Calculation image:", "\"%s\" (0=proton density, 1=T1 value, 2=T2 value)"}, MR},
    {{114, Code, "Subtraction image:", "\"%s\" (blank=normal, S=subtraction)"}},
    {{120, Code, "Compression code:", "\"%s\" (blank=normal, 1 to 6)"}},
    {{121, Code, "MPR marker:", "\"%s\" (R, L, P, A)"}},
    {{122, Text(2), "System type", "%s %s"}},
    {{128, Text(20), "Hospital name"}},
    {{148, Text(26), "Patient name"}},
    {{174, Text(9), "Patient ID"}},
    {{184, Text(4), "Slice number"}},
    {{188, Code, "Slice kind:", Quoted}},
    {{189, Code, "Patient sex:", Quoted}},
    {{190, Text(6), "Patient birth:"}},
    {{196, Text(6), "Examination date:"}},
    {{202, Text(6), "Examination time:"}},
    {{208, Text(2), "Stopwatch:", "%s:%s:%s"}},
    {{214, Text(4), "Slice thickness"}},
    {{218, Text(4), "Scan time"}, CT},
    {{218, Text(4), "TR:"}, MR},
    {{222, Code, "Stopwatch designation:", "\"%s\" (blank=no, S=yes)"}},
    {{223, Code, "Use of contrast media:", "\"%s\" (blank=no, C=yes)"}},
    {{224, Text(3), "Tube voltage"}, CT},
    {{224, Text(3), "TE:"}, MR},
    {{227, Code, "Scanogram filter num.:", Quoted}},
    {{228, Text(3), "Tube current:"}, CT},
    {{228, Text(3), "TI:"}, MR},
    {{232, Text(6), "Slice position:"}},
    {{238, Text(6), "Table height:"}},
    {{244, Text(4), "Gantry tilt:"}, CT},
    {{244, Text(4), "Slice angulation 1:"}, MR},
    {{248, Text(4), "Scanographic angle:"}, CT},
    {{248, Text(4), "Slice angulation 2:"}, MR},
    {{252, Text(3), "Effective FOV:"}},
    {{255, Code, "Region to be measured:", "\"%s\" (H=head, B=body)"}},
    {{256, Text(3), "Scanogram mode:"}, CT},
    {{256, Text(3), "Number of sclices:"}, MR},
    {{259, Code, "Scanogram direction:", Quoted}, CT},
    {{259, Code, "Number of echo:", Quoted}, MR},
    {{260, Text(3), "Scanogram length:"}, CT},
    {{260, Text(3), "Sclice number:"}, MR},
    {{263, Code, "Scan rotation dir:", Quoted}, CT},
    {{263, Code, "Echo number:", Quoted}, MR},
    {{264, Text(4), "Reconstruction matrix:"}},
    {{268, Code, "Slice plane:", "\"%s\" (T=transverse, S=sagittal, C=coronal)"}, MR},
    {{269, Code, "Slice angulation code:", Quoted}, MR},
    {{270, Code, "Left/Right indication:", Quoted}},
    {{271, Code, "View direction:", Quoted}},
    {{272, Text(2), "Patient insretion dir:"}},
    {{274, Text(2), "Patient position:"}},
    {{276, Text(26), "Comment 1:"}},
    {{302, Text(26), "Comment 2:"}},
    {{328, Text(26), "Comment 3:"}},
    {{354, Text(26), "Comment 4:"}},
    {{380, Text(26), "Comment 5:"}},
    {{406, Text(2), "Protocol:"}},
    {{416, U16, "Org. pix. size (X):"}},
    {{418, U16, "Org. pix. size (Y):"}},
    {{420, U16, "Magnification factor:"}},
    {{422, I16, "X mag. center:"}},
    {{424, I16, "Y mag. center:"}},
    {{426, Text(2), "Edge enhancement:"}},
    {{428, Text(4), "Effective display FOV:"}},
    {{432, U8, "num of scanning lines:"}, CT},
    {{434, Text(6), "Start slice position:"}},
    {{448, Text(20), "Contrast agent name:"}, MR},
    {{468, Text(3), "Contrast agent volume:"}, MR},
    {{824, Text(2), "Scanograph slice #:"}},
    {{826, Code, "Scanograph measur.:", Quoted}},
    {{827, U8, "# of images using MPR"}, CT},
    {{828, Text(6), "MPR Starting table pos"}, CT},
    {{828, U32, "Center freq.:", "%d Hz"}, MR},
    {{834, Text(6), "MPR Ending table pos"}},
    {{840, Text(2), "MPR Starting slice #"}},
    {{842, Text(2), "MPR Ending slice #"}},
    {{844, U16, "Slice line starting X"}},
    {{846, U16, "Slice line starting Y"}},
    {{848, U16, "Slice line ending X"}},
    {{850, U16, "Slice line ending Y"}, CT},
    {{850, I16, "Field strenght:", "%.f", {}, 0.01}, MR},
    {{978, U32, "Scan time:"}, MR},
    {{982, Text(16), "Receiving coil:"}, MR},
    {{1020, U16, "Window level:"}},
    {{1022, U16, "Window width:"}},
};

void Dump_Fields(Window_Handle context, const Bytes& header, Modality modality) {
    if (!Dump_Wanted()) return;
    for (const auto& [field, only] : Listing) {
        if (only == Modality::None || only == modality) Dump_Table(context, header, {&field, 1}, Style);
    }
}

// ---- The record ----

float Whole(const Bytes& header, Text_Field field) { return static_cast<float>(field.Integer(header)); }
float Tenths(const Bytes& header, Text_Field field) { return Whole(header, field) / 10; }
float Thousandths(const Bytes& header, int at) { return static_cast<float>(header.u16(at)) / 1000; }

bool Is_Scanogram(const Bytes& header) { return header.get<char>(Scanogram_At) != 'C'; }

Modality Modality_Of(Window_Handle context, const Bytes& header) {
    const char code = header.get<char>(Image_Code_At);
    if (Contains("AIPR", code)) return MR;
    if (!Contains(" Z", code)) Report_Error(context, "Unrecognize image code: " MARK_BLUE "%c", code);
    return CT;
}

void Set_Size(Image_Header& ima, HDL1_Size size) {
    ima.x = size.x;
    ima.y = size.y;
}

void Read_Patient(const Bytes& header, Image_Group_Patient& g3) {
    Set_Named_Value(g3.patient_entry, Insertions, Insertion.Raw(header));
    Set_Named_Value(g3.patient_position, Postures, Posture.Raw(header));
    Set_If_Empty(g3.hospital_name, Hospital.Trimmed(header));
    Set_Name(g3.patient_name, header, Patient_Name.at, Patient_Name.width);
    Set_If_Empty(g3.patient_ID, Patient_ID.Trimmed(header));
    if (const char sex = header.get<char>(Sex_At); Contains("FM", sex)) g3.patient_sex = sex;
    Pelm_Date_Set_Str(g3.birth_date, Birth_Date.Raw(header), "yymmdd");
    for (size_t i = 0; i < std::size(Comments); ++i) Set_If_Empty(g3.comments[i], Comments[i].Trimmed(header));
}

void Read_Image_Fields(const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    if (const char code = header.get<char>(Compression_At); code != ' ') {
        ima.g2.storage_kind = static_cast<Storage_Kind>(code - '0');
    }
    g1.image_num = Slice_Number.Integer(header);
    g1.image_extent.x = g1.image_extent.y = Whole(header, Display_FOV);

    const float zoom = header.u16(Magnification_At) == 0 ? 1 : Thousandths(header, Magnification_At);
    g1.spacing.x = g1.voxel_size.x = Thousandths(header, Pixel_Size_X_At) / zoom;
    g1.spacing.y = g1.voxel_size.y = Thousandths(header, Pixel_Size_Y_At) / zoom;
    g1.voxel_size.z = Thickness.Real(header);

    Pelm_Date_Set_Str(g1.image_date, Exam_Date.Raw(header), "yymmdd");
    Pelm_Time_Set_Str(g1.image_time, Exam_Time.Raw(header), "hhmmss");
    ima.g2.window_center = header.u16(Window_Level_At);
    ima.g2.window_width = header.u16(Window_Width_At);
    ima.g4.table_position = Tenths(header, Slice_Position);
}

void Set_Directions(const Bytes& header, Image_Header& ima, Direction_Codes sagittal) {
    using enum Direction_Code;
    const char side = header.get<char>(Left_Right_At);
    const Direction_Code across = side == 'R' ? From_Left : side == 'L' ? From_Right : None;
    const auto set = [&](Direction_Codes codes) {
        ima.g1.slice_org_horiz = codes.horizontal;
        ima.g1.slice_org_vert = codes.vertical;
        if (codes.horizontal != None) ima.image_flags |= Image_Flag::Directions_Given;
    };
    if (Has(ima.scan_type, Scan_Type::Axial)) {
        set({across, From_Anterior});
    } else if (Has(ima.scan_type, Scan_Type::Sagittal)) {
        set(sagittal);
    } else if (Has(ima.scan_type, Scan_Type::Coronal)) {
        set({across, From_Head});
    }
}

void Read_CT_Fields(const Bytes& header, Image_Header& ima) {
    Image_Group_Equipment& g4 = ima.g4;
    Set_If_Empty(g4.manufacturer, "Philips");
    Set_If_Empty(g4.model, String_Trim("TOMOSCAN " + header.text(System_Type.at, 2)));

    const Scan_Type view = Scanogram_Mode.Raw(header) == "LAT" ? Scan_Type::Sagittal : Scan_Type::Coronal;
    ima.scan_type = Is_Scanogram(header) ? Scan_Type::Scout | view : Scan_Type::Axial;
    Set_Directions(header, ima, {Direction_Code::From_Head, Direction_Code::From_Anterior});

    ima.g1.position = {0, Tenths(header, Table_Height), 0};
    g4.scan_diameter = Whole(header, Effective_FOV);
    g4.kvp = Tube_Voltage.Real(header);
    g4.tube_current = Tube_Current.Real(header);
    g4.scan_time = Scan_Time.Real(header);  // may end in its unit, "s"
}

std::string Protocol_Text(char sequence, char region) {
    return Before_Nul(String_Format("Protocol: %c=%s, %c=%s", sequence,
                                    Code_Name(Protocol_Sequences, sequence - '0', "Invalid"), region,
                                    Code_Name(Protocol_Regions, region - '0', "Other")));
}

void Read_MR_Fields(const Bytes& header, Image_Header& ima) {
    Image_Group_Equipment& g4 = ima.g4;
    Set_If_Empty(g4.manufacturer, "Hitachi");
    for (const auto& [type, model] : MR_Models) {
        if (header.matches(System_Type.at, type)) Set_If_Empty(g4.model, model);
    }

    if (Is_Scanogram(header)) ima.scan_type |= Scan_Type::Scout;
    switch (header.get<char>(Slice_Plane_At)) {
        case 'S': ima.scan_type |= Scan_Type::Sagittal; break;
        case 'C': ima.scan_type |= Scan_Type::Coronal; break;
        case 'T': ima.scan_type |= Scan_Type::Axial; break;
        default: break;
    }
    Set_Directions(header, ima, {Direction_Code::From_Anterior, Direction_Code::From_Head});

    const std::string sequence = Pulse_Sequence.Trimmed(header);
    Set_If_Empty(g4.scanning_sequence, sequence == "SR" ? "SE" : sequence);
    if (const char first = header.get<char>(Protocol_At)) {
        Set_If_Empty(ima.g1.series_comment, Protocol_Text(first, header.get<char>(Protocol_At + 1)));
    }
    ima.g1.images_in_acquisition = Slice_Count.Count(header);
    g4.mr.write().repetition_time = Whole(header, TR);
    g4.mr.write().echo_time = Whole(header, TE);
    g4.mr.write().inversion_time = Whole(header, TI);
    g4.mr.write().echo_number = Echo_Number.Count(header);
    g4.mr.write().echo_train_length = Echo_Count.Count(header);
    g4.mr.write().averages = header.i8(Averages_At);
    g4.mr.write().field_strength = static_cast<float>(header.i16(Field_Strength_At)) / 100;
    g4.mr.write().imaging_frequency = static_cast<float>(header.u32(Frequency_At));
    g4.scan_time = static_cast<float>(header.u32(MR_Scan_Time_At));
    Set_If_Empty(g4.mr.write().receiving_coil, Receiving_Coil.Trimmed(header));
}

// ---- Geometry: the header gives the centre of the slice, the record wants its first pixel ----

void Move_To_Zoom_Centre(const Bytes& header, Image_Group_Study& g1, float scale_x, float scale_y) {
    const auto millimetres = [&](int centre_at, int pixel_size_at) {
        return static_cast<float>(header.i16(centre_at)) / 16 * Thousandths(header, pixel_size_at);
    };
    g1.position += scale_x * millimetres(Zoom_Centre_X_At, Pixel_Size_X_At) * g1.direction_h;
    g1.position += scale_y * millimetres(Zoom_Centre_Y_At, Pixel_Size_Y_At) * g1.direction_v;
}

/// The reader moves to the first pixel itself, as a pilot is placed by a size that the record has only once its pixels
/// are read; the step is the pipeline's.
Vect Centre_To_First_Pixel(int pixels, float pixel_size, const Vect& direction) {
    return Image_Centre_Offset(pixels) * pixel_size * direction;
}

void Place_CT(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    const float inward = ima.g3->patient_entry == Patient_Entry::Feet_First ? -1 : 1;

    // The table moves along the normal as it is before the gantry tilts.
    Complete_Directions(context, ima);
    g1.position.z += inward * ima.g4.table_position * g1.direction_n.z;
    ima.g4.gantry_tilt = -Tenths(header, Gantry_Tilt);
    g1.direction_h = g1.direction_v = g1.direction_n = Vect();
    Complete_Directions(context, ima);
    Move_To_Zoom_Centre(header, g1, 1, 1);

    // Along the table, a scanogram is placed by where it starts.
    constexpr float Along_Table = 0.9F;
    const auto is_centred = [&](const Vect& direction) {
        return Has(ima.scan_type, Scan_Type::Axial) || std::abs(direction.z) < Along_Table;
    };
    if (is_centred(g1.direction_h)) g1.position -= Centre_To_First_Pixel(ima.x, g1.voxel_size.x, g1.direction_h);
    if (is_centred(g1.direction_v)) g1.position -= Centre_To_First_Pixel(ima.y, g1.voxel_size.y, g1.direction_v);
    if (Has(ima.scan_type, Scan_Type::Scout)) g1.position.z -= inward * Tenths(header, Start_Position);
}

Matrix Angulation(const Bytes& header) {
    const int count = std::min<int>(Angulation_Count.Integer(header), std::size(Angulations));
    Matrix turn;
    for (int i = 0; i < count; ++i) {
        const float angle = Tenths(header, Angulations[i]) * Radians_Per_Degree;
        switch (header.get<char>(Angulation_Axes_At + i)) {
            case 'C': turn.Rotate_Y(-angle, Matrix_Mode::After); break;
            case 'S': turn.Rotate_X(angle, Matrix_Mode::After); break;
            case 'T': turn.Rotate_Z(-angle, Matrix_Mode::After); break;
            default: break;
        }
    }
    return turn;
}

void Place_MR(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    Complete_Directions(context, ima);
    const Matrix turn = Angulation(header);
    g1.direction_h *= turn;
    g1.direction_v *= turn;
    g1.direction_n = Vect_Cross(g1.direction_h, g1.direction_v);

    const float sense = Contains("ST", header.get<char>(Slice_Plane_At)) ? -1 : 1;
    g1.position = Origin_If_Unset(g1.position) + sense * ima.g4.table_position * g1.direction_n;

    constexpr float Display_Matrix = 512;  // in whose pixels the zoom centre is given
    Move_To_Zoom_Centre(header, g1, header.u16(Columns_At) / Display_Matrix, header.u16(Rows_At) / Display_Matrix);
    g1.position -= Centre_To_First_Pixel(ima.x, g1.voxel_size.x, g1.direction_h);
    g1.position -= Centre_To_First_Pixel(ima.y, g1.voxel_size.y, g1.direction_v);
}

void Philips_HDL1_Read_Header_2(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ HDL1 header ------ ------");
    ima.g2.pix_plane = 1;
    Image_Set_Bits(ima, 16, 16, true);
    ima.modality = Modality_Of(context, header);
    Dump_Fields(context, header, ima.modality);

    Read_Patient(header, ima.g3.write());
    Read_Image_Fields(header, ima);

    // A pilot is placed by its real size, but the record keeps the header's until the pixels are read.
    const HDL1_Size matrix{header.u16(Columns_At), header.u16(Rows_At)};
    const HDL1_Pilot* pilot = Philips_HDL1_Find_Pilot(ima.g2.storage_kind);
    Set_Size(ima, pilot ? pilot->size : matrix);
    if (ima.modality == CT) {
        Read_CT_Fields(header, ima);
        Place_CT(context, header, ima);
    } else {
        Read_MR_Fields(header, ima);
        Place_MR(context, header, ima);
    }
    Set_Size(ima, matrix);
    Dump_Rule(context);
}

/// Nothing in the header says whether it is padded; the size of the file has to tell.
bool Has_Long_Header(const Image_Header& ima) {
    const int64_t plain_size = Header_Size + 2 * Image_Frame_Pixels(ima);
    if (ima.modality == MR) return ima.file_size > plain_size;
    if (ima.g2.storage_kind == Storage_Kind::Plain && ima.file_size == plain_size) return false;
    constexpr int Smallest_Long_512 = 424960, Smallest_Long_320 = 171008;
    return (ima.x == 512 && ima.file_size >= Smallest_Long_512) || (ima.x == 320 && ima.file_size >= Smallest_Long_320);
}

}  // namespace

bool Philips_HDL1_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Big;
    ima.g1.orient_code = Orient_Code::None;

    auto input = Image_Open(context, ima);
    const auto header = input ? input->Read(Header_Size, Byte_Order::Big) : std::nullopt;
    if (!header) return false;
    Philips_HDL1_Read_Header_2(context, *header, ima);
    ima.ima_offset = Has_Long_Header(ima) ? Long_Header_Size : Header_Size;
    return true;
}

namespace {

using enum Format_Code;

bool Is_Hitachi(const Detect_Subject& s) { return Is_One_Of(s.head, 112, "ARIP"); }

constexpr Format_Row Philips_HDL1_Rows[] = {
    {Philips_HDL1, Philips_HDL1_Read_Header, Nothing_To_Prepare, Philips_HDL1_Read_Image},
    {Hitachi_MPR, Philips_HDL1_Read_Header, nullptr, Philips_HDL1_Read_Image},
};

constexpr Signature Philips_HDL1_Signatures[] = {
    {Head::Text, Hitachi_MPR, 0, "HDL1", Is_Hitachi},
    {Head::Text, Philips_HDL1, 0, "HDL1"},
};

}  // namespace

constexpr Format_Entry Philips_HDL1_Format = {Philips_HDL1_Rows, Philips_HDL1_Signatures};

}  // namespace pelm
