#include "formats/ge/pace.h"

#include <array>

#include "formats/common/checks.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/patient.h"
#include "formats/common/text_field.h"
#include "formats/common/units.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Head_Size = 2048;
constexpr int Study_Size = 512;
constexpr int Image_Size = 1024;

constexpr const char* Date_Template = "yyyy/mm/dd";
constexpr const char* Time_Template = "hh:mm:ss.fff";

constexpr Dump_Style Style{.label_width = -26, .before_value = MARK_BLUE};
constexpr Dump_Style Continuation{.label_width = -26, .before_label = "", .before_value = MARK_BLUE};

// ---- The study block ----

constexpr int Modality_At = 6;
constexpr int System_Type_At = 7;
constexpr Text_Field Study_Number{10, 6};  // in the image block too
constexpr Text_Field Study_Date{16, 10};
constexpr Text_Field Study_Time{26, 12};
constexpr Text_Field Patient_ID{38, 16};
constexpr Text_Field Patient_Name{54, 26};
constexpr Text_Field Age{80, 6};  // "years;days"
constexpr Text_Field Weight{86, 6};
constexpr int Sex_At = 92;
constexpr Text_Field Manufacturer{96, 24};
constexpr Text_Field Model{120, 14};
constexpr Text_Field Birth_Date{134, 10};
constexpr Text_Field Hospital{144, 32};
constexpr Text_Field Study_Description[] = {{256, 50}, {306, 50}, {356, 50}, {406, 50}, {456, 50}};

enum class PACE_Modality : uint8_t { CT = 1, MR = 2, DC = 16 };

// clang-format off
constexpr const char* GE_PACE_System_Types[] = {
    "", "CT8600", "CT8800", "CT9000", "EMI", "Image Max", "Resona (MRMAX)", "Quantec (CTPace)", "DC-X", "HPS-1440",
    "DELTASCAN-2000", "CT9800", "CTVertex (Vj)", "Magniscan (CGR)", "Rj-D", "Signa", "DRS", "Lj", "Zj", "Sj",
    "SLj", "Genesis IC", "Cytec 4000", "Rj-X", "High Speed Advantage", "Qj", "Sj-Mini", "SYj", "UGW",
};
// clang-format on

constexpr Dump_Field Study_Fields[] = {
    Hospital.Line("Hospital:"),
    Patient_Name.Line("Patient Name:"),
    Patient_ID.Line("Patient ID:"),
    {Sex_At, Text(1), "Patient Sex:"},
    Age.Line("Patient Age:"),
    Weight.Line("Patient Weight:", "%s kg"),
    Birth_Date.Line("Patient Birth:"),
    Study_Date.Line("Date of study:"),
    Study_Time.Line("Time of study:"),
    Manufacturer.Line("Manufacturer:"),
    Model.Line("Model:"),
    {188, Text(4), "Contrast:"},
};

bool Set_Modality(Window_Handle context, uint8_t code, Image_Header& ima) {
    switch (static_cast<PACE_Modality>(code)) {
        case PACE_Modality::CT: ima.modality = Modality::CT; return true;
        case PACE_Modality::MR: ima.modality = Modality::MR; return true;
        case PACE_Modality::DC: return Report_Error(context, "Unsupported Modality \"DC\" in PACE header");
    }
    return Report_Error(context, "Unsupported Modality (" MARK_BLUE "%02x" MARK_BLACK ") in PACE header", code);
}

void Set_Patient(const Bytes& block, Image_Group_Patient& g3) {
    Set_If_Empty(g3.hospital_name, Hospital.Trimmed(block));
    Set_Name(g3.patient_name, block, Patient_Name.at, Patient_Name.width);
    Set_If_Empty(g3.patient_ID, Patient_ID.Trimmed(block));
    g3.patient_sex = block.get<char>(Sex_At);
    g3.patient_weight = static_cast<float>(Weight.Integer(block));
    Pelm_Date_Set_Str(g3.birth_date, Birth_Date.Raw(block), Date_Template);

    const std::string age = Age.Raw(block);
    const auto parts = Split_Words(age, ";");
    if (!parts.empty()) g3.age_years = To_Count(parts[0]);
    if (parts.size() > 1) g3.age_days = To_Count(parts[1]);
}

bool GE_PACE_Read_Header_Study(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ GE PACE Study header ------ ------");
    Dump_Value(context, Style, "Study Number:", "%s", Study_Number.Raw(block).c_str());
    if (!Set_Modality(context, block.u8(Modality_At), ima)) return false;

    std::string description;
    for (const Text_Field& line : Study_Description) description += line.Padded(block);
    description = String_Trim(description);

    Dump_Value(context, Style, "Modality/Type:", "%s %s", ima.modality == Modality::CT ? "CT" : "MR",
               Code_Name(GE_PACE_System_Types, block.u8(System_Type_At), ""));
    Dump_Table(context, block, Study_Fields, Style);
    Dump_Value(context, Style, "Study Descript.:", "%s", description.c_str());

    Set_Patient(block, ima.g3.write());
    Pelm_Date_Set_Str(ima.g1.study_date, Study_Date.Raw(block), Date_Template);
    Pelm_Time_Set_Str(ima.g1.study_time, Study_Time.Raw(block), Time_Template);
    Set_If_Empty(ima.g1.study_comment, description);
    Set_If_Empty(ima.g4.manufacturer, Manufacturer.Trimmed(block));
    Set_If_Empty(ima.g4.model, Model.Trimmed(block));
    return true;
}

// ---- The image block ----

constexpr Text_Field Series_Number{16, 2};
constexpr Text_Field Acquisition_Number{18, 2};
constexpr Text_Field Image_Number{20, 2};
constexpr Text_Field Scan_Date{32, 10};
constexpr Text_Field Scan_Clock{42, 12};
constexpr Text_Field Head_Feet{64, 2};
constexpr Text_Field Attitude{66, 2};
constexpr Text_Field Location{68, 6};
constexpr Text_Field Reference_HF{74, 2};
constexpr Text_Field Reference_AP{76, 2};
constexpr Text_Field Reference_LR{78, 2};
constexpr Text_Field Basic_Plane{80, 4};
constexpr int Slice_HF_At = 84;
constexpr int Slice_AP_At = 88;
constexpr int Slice_LR_At = 92;
constexpr Text_Field Thickness{112, 4};
constexpr Text_Field Scan_Time{144, 5};
constexpr Text_Field Image_Type{150, 4};
constexpr Text_Field Contrast{160, 4};
constexpr Text_Field Contrast_Start{164, 12};  // "hh:mm:ss"
constexpr int Image_Position_At = 348;
constexpr int Horizontal_At = 360;
constexpr int Vertical_At = 372;
constexpr int Recon_Centre_X_At = 392;
constexpr int Recon_Centre_Y_At = 396;
constexpr Text_Field Recon_FOV{400, 4};
constexpr int Columns_At = 416;
constexpr int Rows_At = 418;
constexpr int Window_Level_At = 424;
constexpr int Window_Width_At = 426;
constexpr int Flags_At = 428;
constexpr int Code_Length_At = 538;
constexpr Text_Field Further_Line{644, 17};
constexpr int Further_Line_Count = 20;

constexpr uint16_t Flag_Plain_Pixels = 0x20;

using Description = std::array<Text_Field, 3>;
constexpr Description Series_Description = {{{576, 16}, {592, 14}, {606, 12}}};
constexpr Description Image_Description = {{{618, 10}, {628, 8}, {636, 7}}};

// CT only
constexpr Text_Field Scan_FOV{108, 4};
constexpr int Table_Height_At = 192;
constexpr Text_Field Gantry_Tilt{200, 5};
constexpr Text_Field Exposure_Time{224, 5};
constexpr Text_Field Tube_Current{230, 3};
constexpr Text_Field Exposure{234, 5};
constexpr Text_Field Generator_Output{240, 3};
constexpr Text_Field Rotation{244, 2};
constexpr int Minimum_At = 404;
constexpr int Maximum_At = 406;
constexpr int Gain_At = 408;
constexpr int Offset_At = 412;
constexpr int CT_Fill = -1500;

// MR only
constexpr Text_Field Echo_Number{256, 2};
constexpr Text_Field Echo_Count{258, 2};
constexpr Text_Field Excitations{264, 2};
constexpr Text_Field Repetition_Time{266, 5};
constexpr Text_Field Inversion_Time{272, 5};
constexpr Text_Field Echo_Time{277, 5};
constexpr Text_Field Receiving_Coil{296, 3};
constexpr Text_Field Transmitting_Coil{300, 3};
constexpr Text_Field Flux_Density{304, 4};

constexpr const char* Real = "%8.2f";
constexpr const char* Length = "%8.2f mm";

constexpr Dump_Field Identity_Fields[] = {
    {Columns_At, I16, "Nb. Pix Horiz.:"},       {Rows_At, I16, "Nb. Pix Vert.:"},   Scan_Date.Line("Date of scan:"),
    Scan_Clock.Line("Time of scan:"),           Study_Number.Line("Study number:"), Series_Number.Line("Serie number:"),
    Acquisition_Number.Line("Acquis. number:"), Image_Number.Line("Image number:"),
};
constexpr Dump_Field Geometry_Fields[] = {
    {420, F32, "Pixel Size:", "%-.2f mm"},
    Thickness.Line("Scan Thickness:", "%s mm"),
    Image_Type.Line("Image Type:"),
    {Window_Level_At, I16, "Window Level:"},
    {Window_Width_At, I16, "Window Width:"},
    Head_Feet.Line("Patient Head/Feet:"),
    Attitude.Line("Patient attitude:"),
    {336, Text(3), "Orientations:", "%s %s %s %s"},
    {Horizontal_At, F32, "Horiz. Dir X:", Real},
    {Horizontal_At + 4, F32, "Horiz. Dir Y:", Real},
    {Horizontal_At + 8, F32, "Horiz. Dir Z:", Real},
    {Vertical_At, F32, "Vert. Dir X:", Real},
    {Vertical_At + 4, F32, "Vert. Dir Y:", Real},
    {Vertical_At + 8, F32, "Vert. Dir Z:", Real},
    {Image_Position_At, F32, "Image Pos X:", Length},
    {Image_Position_At + 4, F32, "Image Pos Y:", Length, {}, -1},
    {Image_Position_At + 8, F32, "Image Pos Z:", Length},
    Location.Line("Anat. location:"),
    Reference_HF.Line("Anat. Ref. (H-F):"),
    Reference_AP.Line("Anat. Ref. (A-P):"),
    Reference_LR.Line("Anat. Ref. (L-R):"),
    {Slice_HF_At, F32, "Slice Pos. (H-F):", Length},
    {Slice_AP_At, F32, "Slice Pos. (A-P):", Length},
    {Slice_LR_At, F32, "Slice Pos. (L-R):", Length},
    Basic_Plane.Line("Basic Plane:"),
    {386, Text(6), "Reconst. Mode:"},
    {Recon_Centre_X_At, F32, "Reconst. Center X:", Length},
    {Recon_Centre_Y_At, F32, "Reconst. Center Y:", Length},
    Recon_FOV.Line("Reconst. FOV:", "%s cm"),
    {432, F32, "Mag. Center X:", Length},
    {436, F32, "Mag. Center Y:", Length},
    {440, F32, "Mag. Factor:", Real},
    Contrast.Line("Contrast:"),
    Contrast_Start.Line("Contrast start:"),
};
constexpr Dump_Field CT_Fields[] = {
    Scan_Time.Line("Scan Time:"),
    Exposure_Time.Line("Exposure Time:", "%s ms"),
    {Minimum_At, I16, "Min. pixel Value:"},
    {Maximum_At, I16, "Max. pixel Value:"},
    {Gain_At, F32, "Gain Value:", Real},
    {Offset_At, F32, "Offset value:", Real},
    Gantry_Tilt.Line("Gantry Tilt:", "%s degrees"),
    Exposure_Time.Line("Exposure Time:", "%s ms"),
    Exposure.Line("Exposure:", "%s mAs"),
    Generator_Output.Line("Generator Output:", "%s kV"),
    Tube_Current.Line("Tube Current:", "%s mA"),
    Rotation.Line("Rotation dir.:"),
    Scan_FOV.Line("Scan FOV:", "%s cm"),
};
constexpr Dump_Field MR_Fields[] = {
    Scan_Time.Line("Scan Time:"),
    {192, Text(5), "Tilt (Axis+/-Angle):"},
    Echo_Number.Line("Echo number:"),
    Echo_Count.Line("Number of echoes:"),
    {260, Text(2), "Slice number:"},
    {262, Text(2), "Number of slices:"},
    Excitations.Line("Number of excitations:"),
    Repetition_Time.Line("TR Repetition time:", "%s ms"),
    Inversion_Time.Line("TI Inversion time:", "%s ms"),
    Echo_Time.Line("TE Echo time:", "%s ms"),
    {284, Text(4), "Matrix (Horizontal):"},
    {288, Text(4), "Matrix (Vertical):"},
    {292, Text(4), "Matrix (Depth):"},
    Receiving_Coil.Line("Receiving Coil:"),
    Transmitting_Coil.Line("Transmitting Coil:"),
    Flux_Density.Line("Magnetic flux density:", "%s T"),
};

/// A code that the scanner writes into the image description.
struct Description_Code {
    int at;
    const char* code;
    const char* phrase;
    bool has_angle = false;
};
constexpr Description_Code Description_Codes[] = {
    {618, "@DS", "Dynamic Scan "},
    {628, "@HS", "Helical Scan "},
    {625, "@MC", "Motion Correction ON "},
    {631, "@HC", "Helical Scan & Correction ON "},
    {631, "@CC", "Cine Scan & Correction ON "},
    {621, "@IBO", "IBO Correction ON "},
    {618, "@FI(Ga", "Functional Image (Gamma) "},
    {618, "@FI(Ex", "Functional Image (Expnt) "},
    {618, "@RM", "RM MIP Image ", true},
    {618, "@RT", "RT MIP Image ", true},
    {618, "@PJ", "PJ MIP Image "},
};
constexpr Text_Field MIP_Angle{621, 4};
constexpr size_t Longest_Flag_Text = 79;

std::string Image_Flag_Text(const Bytes& block) {
    std::string text;
    for (const Description_Code& row : Description_Codes) {
        if (!block.matches(row.at, row.code)) continue;
        text += row.phrase;
        if (row.has_angle) text += "(angle = " + MIP_Angle.Padded(block) + ")";
    }
    return text.substr(0, Longest_Flag_Text);
}

void Dump_Continuation(Window_Handle context, const std::string& text) {
    if (!text.empty()) Dump_Value(context, Continuation, "", "%s", text.c_str());
}

void Dump_Description(Window_Handle context, const Bytes& block, const char* label, const Description& parts) {
    Dump_Value(context, Style, label, "%s", parts[0].Raw(block).c_str());
    Dump_Continuation(context, parts[1].Trimmed(block));
    Dump_Continuation(context, parts[2].Trimmed(block));
}

void Dump_Image_Block(Window_Handle context, const Bytes& block, bool is_CT) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, "------ ------ GE PACE Image header ------ ------");
    Dump_Table(context, block, Identity_Fields, Style);
    Dump_Description(context, block, "Serie Descript.:", Series_Description);
    Dump_Description(context, block, "Image Descript.:", Image_Description);
    Dump_Value(context, Continuation, "", "%s", Image_Flag_Text(block).c_str());
    for (int line = 0; line < Further_Line_Count; ++line) {
        Dump_Continuation(context, block.trimmed(Further_Line.at + line * Further_Line.width, Further_Line.width));
    }
    Dump_Table(context, block, Geometry_Fields, Style);
    Dump_Table(context, block, is_CT ? std::span<const Dump_Field>(CT_Fields) : MR_Fields, Style);
    Dump_Rule(context);
}

/// Past 99 the tens go on with letters: "A5" is 105.
int32_t Lettered_Number(std::string text) {
    if (!text.empty() && Is_Upper(text[0])) text.replace(0, 1, std::to_string(text[0] - 'A' + 10));
    return To_Int(text);
}

std::string Joined(const Bytes& block, const Description& parts) {
    std::string text;
    for (const Text_Field& part : parts) text += part.Padded(block) + ' ';
    return text;
}

void Set_Identity(const Bytes& block, Image_Group_Study& g1) {
    Pelm_Date_Set_Str(g1.image_date, Scan_Date.Raw(block), Date_Template);
    Pelm_Time_Set_Str(g1.image_time, Scan_Clock.Raw(block), Time_Template);
    Set_If_Empty(g1.study_ID, Study_Number.Trimmed(block));
    g1.series_num = Series_Number.Integer(block);
    g1.acquisition_num = Lettered_Number(Acquisition_Number.Raw(block));
    g1.image_num = Lettered_Number(Image_Number.Raw(block));
    Set_If_Empty(g1.series_comment, String_Trim(Joined(block, Series_Description)));
    Set_If_Empty(g1.image_comment, String_Trim(Joined(block, Image_Description) + Image_Flag_Text(block)));
}

Scan_Type Plane(std::string_view code) {
    if (code == "AX  ") return Scan_Type::Axial;
    if (code == "SAG ") return Scan_Type::Sagittal;
    if (code == "COR ") return Scan_Type::Coronal;
    return code == "OBK " ? Scan_Type::Oblique : Scan_Type::None;
}

void Set_Posture(const Bytes& block, Image_Group_Patient& g3) {
    g3.patient_entry = block.matches(Head_Feet.at, "F") ? Patient_Entry::Feet_First : Patient_Entry::Head_First;
    Set_Posture_From_Letter(g3, block.get<char>(Attitude.at));
}

/// From the scanner's axes to the patient's.
Matrix Patient_Matrix(const Image_Group_Patient& g3) {
    struct Axes {
        Patient_Entry entry;
        Patient_Position position;
        Matrix::Row x, y;
    };
    using enum Patient_Position;
    constexpr Axes Postures[] = {
        {Patient_Entry::Head_First, Supine, {1, 0}, {0, -1}},
        {Patient_Entry::Head_First, Prone, {-1, 0}, {0, 1}},
        {Patient_Entry::Head_First, Decubitus_Left, {0, -1}, {-1, 0}},
        {Patient_Entry::Head_First, Decubitus_Right, {0, 1}, {1, 0}},
        {Patient_Entry::Feet_First, Supine, {-1, 0}, {0, -1}},
        {Patient_Entry::Feet_First, Decubitus_Left, {0, 1}, {-1, 0}},
        {Patient_Entry::Feet_First, Decubitus_Right, {0, -1}, {1, 0}},
    };
    Matrix matrix;
    if (g3.patient_entry == Patient_Entry::Feet_First) matrix[2][2] = -1;
    for (const Axes& axes : Postures) {
        if (axes.entry != g3.patient_entry || axes.position != g3.patient_position) continue;
        matrix[0] = axes.x;
        matrix[1] = axes.y;
    }
    return matrix;
}

void Set_Geometry(const Bytes& block, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    const float fov = Recon_FOV.Real(block) * Millimetres_Per_Centimetre;
    g1.image_extent.x = g1.image_extent.y = fov;
    g1.voxel_size.x = g1.spacing.x = fov / static_cast<float>(ima.x);
    g1.voxel_size.y = g1.spacing.y = fov / static_cast<float>(ima.y);
    g1.voxel_size.z = Thickness.Real(block);

    const Matrix to_patient = Patient_Matrix(ima.g3.write());
    g1.direction_h = Vect_At(block, Horizontal_At).Rotate(to_patient);
    g1.direction_v = (Vect() - Vect_At(block, Vertical_At)).Rotate(to_patient);
    g1.orient_code = Orient_Code::None;
    ima.image_flags |= Image_Flag::Directions_Given;

    const Vect centre(block.f32(Slice_LR_At), -block.f32(Slice_AP_At), block.f32(Slice_HF_At));
    const Vect shift(block.f32(Recon_Centre_X_At), block.f32(Recon_Centre_Y_At), 0);
    // The image's centre: half the field of view from it is the corner of the first pixel, not its centre.
    g1.position = centre + shift.Rotate(to_patient);
    ima.image_flags |= Position_Is_Centre;

    const std::string type = Image_Type.Raw(block);
    ima.scan_type = (type == "SC  " ? Scan_Type::Scout : Plane(type)) | Plane(Basic_Plane.Raw(block));
}

void Set_Anatomy(const Bytes& block, Image_Group_Equipment& g4) {
    Set_If_Empty(g4.anatomical_location, Location.Trimmed(block));

    const auto part = [&](const char* axis, Text_Field reference) {
        const std::string value = reference.Trimmed(block);
        return value.empty() ? value : axis + value + "  ";
    };
    Set_If_Empty(g4.anatomical_reference, String_Trim(part("(H-F):", Reference_HF) + part("(A-P):", Reference_AP) +
                                                      part("(L-R):", Reference_LR)));

    for (const int at : {Slice_HF_At, Slice_AP_At, Slice_LR_At}) {
        if (block.f32(at) != 0) g4.slice_location = block.f32(at);
    }
}

void Set_Contrast(const Bytes& block, Image_Group_Equipment& g4) {
    const std::string contrast = Contrast.Raw(block);
    if (contrast == "NO_C") g4.contrast_route = Contrast_Route::None;
    if (contrast != "+C  ") return;
    const auto part = [&](int index) { return Text_Field{Contrast_Start.at + 3 * index, 2}; };
    g4.contrast_route = Contrast_Route::Given;
    Pelm_Time_Set_Float(g4.contrast_start, part(0).Integer(block), part(1).Integer(block), part(2).Real(block));
}

void Set_CT(const Bytes& block, Image_Header& ima) {
    Image_Group_Pixel& g2 = ima.g2;
    if (block.i16(Minimum_At) != 0) g2.image_min_stored = block.i16(Minimum_At);
    if (block.i16(Maximum_At) != 0) g2.image_max_stored = block.i16(Maximum_At);
    g2.slope = block.f32(Gain_At) == 0 ? 1 : block.f32(Gain_At);
    g2.intercept = block.f32(Offset_At);
    g2.pix_fill = CT_Fill;

    Image_Group_Equipment& g4 = ima.g4;
    g4.table_height = block.f32(Table_Height_At);
    g4.scan_time = Exposure_Time.Real(block) / 1000;
    g4.gantry_tilt = Gantry_Tilt.Real(block);
    g4.exposure = Exposure.Real(block);
    g4.kvp = Generator_Output.Real(block);
    g4.tube_current = Tube_Current.Real(block);
    g4.rotation_direction =
        Rotation.Raw(block) == "CW" ? Rotation_Direction::Clockwise : Rotation_Direction::Counter_Clockwise;
    g4.recon_diameter = Recon_FOV.Real(block) * Millimetres_Per_Centimetre;
    g4.scan_diameter = Scan_FOV.Real(block) * Millimetres_Per_Centimetre;
}

/// "mm:ss", or plain seconds.
float Seconds(std::string_view text) {
    if (text.size() < 3 || text[2] != ':') return To_Float(text);
    return 60 * To_Float(text.substr(0, 2)) + To_Float(text.substr(3));
}

/// Two characters have no room for these fractions.
float Averages(std::string_view text) {
    if (text == ".8") return 0.75F;
    return text == "1H" ? 1.5F : To_Float(text);
}

void Set_MR(const Bytes& block, Image_Header& ima) {
    ima.g4.scan_time = Seconds(Scan_Time.Raw(block));

    Image_MR_Info& mr = ima.g4.mr.write();
    mr.echo_number = Echo_Number.Count(block);
    mr.echo_train_length = Echo_Count.Count(block);
    mr.averages = Averages(Excitations.Raw(block));
    mr.repetition_time = Repetition_Time.Real(block);
    mr.inversion_time = Inversion_Time.Real(block);
    mr.echo_time = Echo_Time.Real(block);
    mr.field_strength = Flux_Density.Real(block);
    Set_If_Empty(mr.receiving_coil, Receiving_Coil.Trimmed(block));
    Set_If_Empty(mr.transmitting_coil, Transmitting_Coil.Trimmed(block));
}

bool Set_Pixel_Storage(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Image_Set_Bits(ima, 16, 16, true);
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    ima.g2.pix_plane = 1;
    ima.g2.window_center = block.i16(Window_Level_At);
    ima.g2.window_width = block.i16(Window_Width_At);

    const bool is_plain = (block.u16(Flags_At) & Flag_Plain_Pixels) != 0;
    ima.g2.storage_kind = is_plain ? Storage_Kind::Plain : Storage_Kind::Format_Own;
    if (is_plain) return true;

    constexpr int First_Pixel_Size = 2;
    const int32_t length = block.i32(Code_Length_At);
    if (length < First_Pixel_Size || length > ima.file_size - ima.ima_offset) {
        return Report_Error(context, "Invalid length of the compressed pixels (" MARK_BLUE "%d" MARK_BLACK " /vs/ %d)",
                            length, ima.file_size - ima.ima_offset);
    }
    ima.file_size = ima.ima_offset + length;
    return true;
}

bool GE_PACE_Read_Header_Image(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const bool is_CT = ima.modality == Modality::CT;
    Dump_Image_Block(context, block, is_CT);

    if (!Image_Set_Size(context, ima, block.i16(Columns_At), block.i16(Rows_At))) return false;
    if (!Require_Nonzero_Size(context, ima)) return false;

    Set_Identity(block, ima.g1);
    Set_Posture(block, ima.g3.write());
    Set_Geometry(block, ima);
    Set_Anatomy(block, ima.g4);
    Set_Contrast(block, ima.g4);
    (is_CT ? Set_CT : Set_MR)(block, ima);
    return Set_Pixel_Storage(context, block, ima);
}

bool Report_Misplaced(Window_Handle context, const char* keyword) {
    return Report_Error(context, "Invalid Image: Misplaced key work \"%s\"", keyword);
}

}  // namespace

bool GE_PACE_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Big;

    auto input = Image_Open(context, ima);
    const auto head = input ? input->Read(Head_Size, Byte_Order::Big) : std::nullopt;
    if (!head) return false;

    const size_t start = head->chars().find("!STD");
    if (start > Head_Size - Study_Size - Image_Size) return Report_Misplaced(context, "!STD");
    const Bytes blocks = head->from(static_cast<int64_t>(start));
    if (!blocks.matches(Study_Size, "!IMG")) return Report_Misplaced(context, "!IMG");

    ima.ima_offset = static_cast<int32_t>(start) + Study_Size + Image_Size;
    if (!input->Seek(ima.ima_offset)) return false;  // the rest of the head was read only to find the blocks
    Error_Fct(context, Level::Trace_3, "--> header:%4.4s", head->text(0, 4).c_str());
    return GE_PACE_Read_Header_Study(context, blocks.sub(0, Study_Size), ima) &&
           GE_PACE_Read_Header_Image(context, blocks.sub(Study_Size, Image_Size), ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row GE_PACE_Rows[] = {
    {GE_PACE, GE_PACE_Read_Header, Nothing_To_Prepare, GE_PACE_Read_Image},
};

constexpr Signature GE_PACE_Signatures[] = {
    {Head::Short, GE_PACE, 0, "!STD"},
};

}  // namespace

constexpr Format_Entry GE_PACE_Format = {GE_PACE_Rows, GE_PACE_Signatures};

}  // namespace pelm
