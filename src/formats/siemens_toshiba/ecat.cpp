#include "formats/siemens_toshiba/ecat.h"

#include <algorithm>
#include <cmath>

#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "formats/common/tables.h"
#include "formats/common/units.h"
#include "formats/siemens_toshiba/siemens_common.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/header_copy.h"
#include "image/load_scope.h"
#include "image/reformat.h"

namespace pelm {
namespace {

using namespace field;
using namespace siemens;

// Blocks are numbered from 1.
constexpr int Block_Size = 512;
constexpr int Main_Block = 1;
constexpr int First_Directory_Block = 2;

constexpr float MBq_Per_Millicurie = 37;

// Main header.
constexpr int File_Type_At = 50;
constexpr int Scan_Start_At = 62;
constexpr int Isotope_At = 66;
constexpr int Half_Life_At = 74;
constexpr int Radiopharmaceutical_At = 78;
constexpr int Gantry_Tilt_At = 110;
constexpr int Bed_Elevation_At = 118;
constexpr int Source_Type_At = 128;
constexpr int Distance_Scanned_At = 130;
constexpr int Transaxial_FOV_At = 134;
constexpr int Study_Name_At = 154;
constexpr int Patient_ID_At = 166;
constexpr int Patient_Name_At = 182;
constexpr int Sex_At = 214;
constexpr int Height_At = 220;
constexpr int Weight_At = 224;
constexpr int Birth_Date_At = 228;
constexpr int Physician_At = 232;
constexpr int Operator_At = 264;
constexpr int Study_Description_At = 296;
constexpr int Acquisition_Type_At = 328;
constexpr int Orientation_At = 330;
constexpr int Facility_At = 332;
constexpr int Frames_At = 354;
constexpr int Gates_At = 356;
constexpr int First_Bed_Position_At = 360;
constexpr int Bed_Positions_At = 364;
constexpr int Bed_Positions = 15;
constexpr int Plane_Separation_At = 424;
constexpr int Lower_Threshold_At = 430;
constexpr int Upper_Threshold_At = 432;
constexpr int Dose_Start_At = 454;
constexpr int Dosage_At = 458;

// Directory block.
constexpr int Next_Block_At = 4;
constexpr int Used_Entries_At = 12;
constexpr int Entries_At = 16;
constexpr int Entry_Size = 16;
constexpr int Entry_First_Block_At = 4;
constexpr int Entries_Per_Block = (Block_Size - Entries_At) / Entry_Size;

// Image subheader.
constexpr int Data_Type_At = 0;
constexpr int Dimensions_At = 2;
constexpr int Columns_At = 4;
constexpr int Rows_At = 6;
constexpr int Planes_At = 8;
constexpr int Z_Offset_At = 10;
constexpr int X_Offset_At = 14;
constexpr int Y_Offset_At = 18;
constexpr int Scale_Factor_At = 26;
constexpr int Image_Min_At = 30;
constexpr int Image_Max_At = 32;
constexpr int X_Pixel_Size_At = 34;
constexpr int Y_Pixel_Size_At = 38;
constexpr int Z_Pixel_Size_At = 42;
constexpr int Frame_Duration_At = 46;
constexpr int Decay_Factor_At = 80;
constexpr int Annotation_At = 122;

struct File_Type {
    const char* name;
    Scan_Type scan_type = Scan_Type::None;
    bool is_image = false;
};
constexpr File_Type File_Types[] = {
    {"Unknown"},
    {"Sinogram", Scan_Type::Sinogram},
    {"Image16", Scan_Type::Axial, true},
    {"AttnCorr"},
    {"Norm"},
    {"PolarMap"},
    {"Volume8", Scan_Type::Axial, true},
    {"Volume16", Scan_Type::Axial, true},
    {"Projection8", Scan_Type::Derived, true},
    {"Projection16", Scan_Type::Derived, true},
    {"Image8", Scan_Type::Axial, true},
    {"3DSino16", Scan_Type::Sinogram},
    {"3DSino8", Scan_Type::Sinogram},
    {"3DNorm"},
    {"3DSinoFlt", Scan_Type::Sinogram},
};

struct Acquisition_Type {
    const char* name;
    const char* image_type = nullptr;
};
constexpr Acquisition_Type Acquisition_Types[] = {
    {"Unknown"},
    {"Blank"},
    {"Transmission", "TRANSMISSION"},
    {"Static Emission", "EMISSION"},
    {"Dynamic Emission", "EMISSION"},
    {"Gated Emission", "EMISSION"},
    {"Trans Rectilinear", "TRANSMISSION"},
    {"Emission Rectilinear", "EMISSION"},
};

/// Each has two codes: feet first, then head first.
constexpr Patient_Position Postures[] = {Patient_Position::Prone, Patient_Position::Supine,
                                         Patient_Position::Decubitus_Right, Patient_Position::Decubitus_Left};
constexpr char Sexes[] = {'M', 'F'};
constexpr const char* Source_Types[] = {"None", "RRing", "Ring", "Rod", "RRod"};

struct Data_Type {
    uint16_t bits;
    Byte_Order order;
    Pixel_Kind kind = Pixel_Kind::Integer;
};
constexpr int First_Data_Type = 1;
constexpr Data_Type Data_Types[] = {
    {8, Byte_Order::Big},
    {16, Byte_Order::Little},
    {32, Byte_Order::Little},
    {32, Byte_Order::Big, Pixel_Kind::Float_VAX},
    {32, Byte_Order::Big, Pixel_Kind::Float_IEEE},
    {16, Byte_Order::Big},
    {32, Byte_Order::Big},
};

constexpr Dump_Style Style{.label_width = -25};
constexpr Dump_Field Main_Fields[] = {
    {0, Text(14), "Magic_Number", "%-14s"},
    {14, Text(32), "Original_Filename", "%-32s"},
    {46, I16, "Sw_Version", "%02d"},
    {48, I16, "System_Type", "%02d"},
    {File_Type_At, I16, "File_Type", "%02d"},
    {52, Text(10), "Serial_Number", "%-10s"},
    {Scan_Start_At, I32, "Scan_Start_Time", "0x%08x"},
    {Isotope_At, Text(8), "Isotope_Name", "%-8s"},
    {Half_Life_At, F32, "Isotope_Halflife", "%f (sec)"},
    {Radiopharmaceutical_At, Text(32), "Radiopharmaceutical", "%-32s"},
    {Gantry_Tilt_At, F32, "Gantry_Tilt", "%f"},
    {114, F32, "Gantry_Rotation", "%f"},
    {Bed_Elevation_At, F32, "Bed_Elevation", "%f (cm)"},
    {122, F32, "Intrinsic_Tilt", "%f"},
    {126, I16, "Wobble_Speed", "%02d (rpm)"},
    {Source_Type_At, I16, "Transm_Source_Type", "%02d"},
    {Distance_Scanned_At, F32, "Distance_Scanned", "%f (cm)"},
    {Transaxial_FOV_At, F32, "Transaxial_Fov", "%f (cm)"},
    {138, I16, "Angular_Compression", "%02d"},
    {140, I16, "Coin_Samp_Mode", "%02d"},
    {142, I16, "Axial_Samp_Mode", "%02d"},
    {144, F32, "Calibration_Factor", "%f"},
    {148, I16, "Calibration_Units", "%02d"},
    {150, I16, "Calibration_Units_Label", "%02d"},
    {152, I16, "Compression_Code", "%02d"},
    {Study_Name_At, Text(12), "Study_Name", "%-12s"},
    {Patient_ID_At, Text(16), "Patient_Id", "%-16s"},
    {Patient_Name_At, Text(32), "Patient_Name", "%-32s"},
    {Sex_At, U8, "Patient_Sex", "%02d"},
    {215, U8, "Patient_Dexterity", "%02d"},
    {216, F32, "Patient_Age", "%f"},
    {Height_At, F32, "Patient_Height", "%f"},
    {Weight_At, F32, "Patient_Weight", "%f"},
    {Birth_Date_At, I32, "Patient_Birth_Date", "0x%08x"},
    {Physician_At, Text(32), "Physician_Name", "%-32s"},
    {Operator_At, Text(32), "Operator_Name", "%-32s"},
    {Study_Description_At, Text(32), "Study_Description", "%-32s"},
    {Acquisition_Type_At, I16, "Acquision_Type", "%02d"},
    {Orientation_At, I16, "Patient_Orientation", "%02d"},
    {Facility_At, Text(20), "Facility_Name", "%-20s"},
    {352, I16, "Num_Planes", "%02d"},
    {Frames_At, I16, "Num_Frames", "%02d"},
    {Gates_At, I16, "Num_Gates", "%02d"},
    {358, I16, "Num_Bed_Pos", "%02d"},
    {First_Bed_Position_At, F32, "Init_Bed_Position", "%f"},
    {Bed_Positions_At, F32, "Bed_Position"},
    {Plane_Separation_At, F32, "Plane_Separation", "%f (cm)"},
    {428, I16, "Lwr_Sctr_Thres", "%02d (Kev)"},
    {Lower_Threshold_At, I16, "Lwr_True_Thres", "%02d (Kev)"},
    {Upper_Threshold_At, I16, "Upr_True_Thres", "%02d (Kev)"},
    {434, Text(10), "User_Process_Code", "%-10s"},
    {444, I16, "Acquisition_Mode", "%02d"},
    {446, F32, "Bin_Size", "%f"},
    {450, F32, "Branching_Fraction", "%f"},
    {Dose_Start_At, I32, "Dose_Start_Time"},
    {Dosage_At, F32, "Dosage", "%f (mCi)"},
    {462, F32, "Well_Counter_Fact", "%f"},
    {466, Text(32), "Data_Units", "%-32s"},
};
constexpr Dump_Field Subheader_Fields[] = {
    {Data_Type_At, I16, "Data_Type", "%02d"},
    {Dimensions_At, I16, "Num_Dimensions", "%02d"},
    {Columns_At, I16, "X_Dimension", "%02d"},
    {Rows_At, I16, "Y_Dimension", "%02d"},
    {Planes_At, I16, "Z_Dimension", "%02d"},
    {Z_Offset_At, F32, "Z_Offset", "%f (cm)"},
    {X_Offset_At, F32, "X_Offset", "%f (cm)"},
    {Y_Offset_At, F32, "Y_Offset", "%f (cm)"},
    {22, F32, "Recon_Zoom", "%f"},
    {Scale_Factor_At, F32, "Scale_Factor", "%f"},
    {Image_Min_At, I16, "Image_Min", "%02d"},
    {Image_Max_At, I16, "Image_Max", "%02d"},
    {X_Pixel_Size_At, F32, "X_Pixel_Size", "%f (cm)"},
    {Y_Pixel_Size_At, F32, "Y_Pixel_Size", "%f (cm)"},
    {Z_Pixel_Size_At, F32, "Z_Pixel_Size", "%f (cm)"},
    {Frame_Duration_At, I32, "Frame_Duration", "%d (ms)"},
    {50, I32, "Frame_Start_Time", "%d (ms)"},
    {54, I16, "Filter_Code", "%02d"},
    {56, F32, "X_Resolution", "%f"},
    {60, F32, "Y_Resolution", "%f"},
    {64, F32, "Z_Resolution", "%f"},
    {68, F32, "X_Rotation_Angle", "%f"},
    {72, F32, "Y_Rotation_Angle", "%f"},
    {76, F32, "Z_Rotation_Angle", "%f"},
    {Decay_Factor_At, F32, "Decay_Corr_Fctr", "%f"},
    {84, I32, "Corrections_Applied"},
    {88, I32, "Gate_Duration"},
    {92, I32, "R_Wave_Offset"},
    {96, I32, "Num_Accepted_Beats"},
    {100, F32, "Filter_Cutoff_Frequency", "%f"},
    {104, F32, "Filter_Dc_Component", "%f"},
    {108, F32, "Filter_Ramp_Slope", "%f"},
    {112, I16, "Filter_Order", "%02d"},
    {114, F32, "Filter_Scatter_Fraction", "%f"},
    {118, F32, "Filter_Scatter_Slope", "%f"},
    {Annotation_At, Text(40), "Annotation", "%-40s"},
    {162, F32, "Da_X_Rotation_Angle", "%f"},
    {166, F32, "Da_Y_Rotation_Angle", "%f"},
    {170, F32, "Da_Z_Rotation_Angle", "%f"},
    {174, F32, "Da_X_Translation", "%f"},
    {178, F32, "Da_Y_Translation", "%f"},
    {182, F32, "Da_Z_Translation", "%f"},
    {186, F32, "Da_X_Scale_Factor", "%f"},
    {190, F32, "Da_Y_Scale_Factor", "%f"},
    {194, F32, "Da_Z_Scale_Factor", "%f"},
    {198, F32, "Rfilter_Cutoff", "%f"},
    {202, F32, "Rfilter_Resolution", "%f"},
    {206, I16, "Rfilter_Code", "%02d"},
    {208, I16, "Rfilter_Order", "%02d"},
    {210, F32, "Zfilter_Cutoff", "%f"},
    {214, F32, "Zfilter_Resolution", "%f"},
    {218, I16, "Zfilter_Code", "%02d"},
    {220, I16, "Zfilter_Order", "%02d"},
};

void Dump_Main_Field(Window_Handle context, const Bytes& block, const Dump_Field& field) {
    const auto plain = [&] { Dump_Table(context, block, {&field, 1}, Style); };
    const auto code = [&](const char* name) { Dump_Code(context, Style, field.label, block.i16(field.offset), name); };
    const auto row = [&](const auto& table) {
        const auto* known = Row_Of(table, block.i16(field.offset));
        code(known ? known->name : "Unknown");
    };
    const auto instant = [&] {
        Pelm_Date date;
        Pelm_Time time;
        Set_Instant(date, time, block.i32(field.offset));
        Dump_Value(context, Style, field.label, "%s", Pelm_Date_Time_To_Str(date, time).c_str());
    };
    switch (field.offset) {
        case File_Type_At: return row(File_Types);
        case Acquisition_Type_At: return row(Acquisition_Types);
        case Source_Type_At: return code(Code_Name(Source_Types, block.i16(field.offset), "Unknown"));
        case Scan_Start_At:
        case Birth_Date_At: plain(); [[fallthrough]];
        case Dose_Start_At: return instant();
        case Bed_Positions_At:
            for (int i = 0; i < Bed_Positions; ++i) {
                Dump_Value(context, Style, String_Format("%s[%d]", field.label, i), "%f",
                           block.f32(field.offset + i * field.type.size));
            }
            return;
        default: return plain();
    }
}

void Dump_Main_Header(Window_Handle context, const Bytes& block) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, "------ SIEMENS ECAT ------");
    for (const Dump_Field& field : Main_Fields) Dump_Main_Field(context, block, field);
    Dump_Rule(context);
}

float Length_At(const Bytes& block, int at) { return block.f32(at) * Millimetres_Per_Centimetre; }

/// The scanner names its files <patient>_<study>_<series>_<kind>, with hexadecimal numbers.
void Set_Series_From_Name(Window_Handle context, Image_Header& ima) {
    const auto parts = Split(ima.name, '_');
    if (parts.size() != 4) return;
    if (const auto series = Parse_Int(parts[2], 16)) ima.g1.series_num = Saturate<int32_t>(*series);
    Error_Fct(context, Level::Trace_3, "series = %d", ima.g1.series_num);
}

void Set_Study(const Bytes& block, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    g1.acquisition_num = block.i16(File_Type_At);
    Set_Instant(g1.series_date, g1.series_time, block.i32(Scan_Start_At));
    g1.image_date = g1.acquisition_date = g1.series_date;
    g1.image_time = g1.acquisition_time = g1.series_time;
    Set_If_Empty(g1.study_ID, block.trimmed(Study_Name_At, 12));
    Set_If_Empty(g1.study_comment, block.trimmed(Study_Description_At, 32));

    g1.image_extent.x = g1.image_extent.y = ima.g4.recon_diameter = Length_At(block, Transaxial_FOV_At);
    g1.image_extent.z = Length_At(block, Distance_Scanned_At);
    g1.position.z = -Length_At(block, First_Bed_Position_At);
    g1.spacing.z = Length_At(block, Plane_Separation_At);
    ima.g4.gantry_tilt = block.f32(Gantry_Tilt_At);
    ima.g4.table_height = Length_At(block, Bed_Elevation_At);
}

void Set_Patient(const Bytes& block, Image_Group_Patient& g3) {
    Set_If_Empty(g3.patient_ID, block.trimmed(Patient_ID_At, 16));
    Set_If_Empty(g3.hospital_name, block.trimmed(Facility_At, 20));
    Set_Name(g3.patient_name, block, Patient_Name_At, 32);
    Set_Name(g3.physician_name, block, Physician_At, 32);
    Set_Name(g3.operator_name, block, Operator_At, 32);
    if (const char* sex = Row_Of(Sexes, block.u8(Sex_At))) g3.patient_sex = *sex;
    g3.patient_size = block.f32(Height_At);
    g3.patient_weight = block.f32(Weight_At);
    Pelm_Date_Set_Time(g3.birth_date, block.i32(Birth_Date_At));

    const int orientation = block.u16(Orientation_At);
    if (const Patient_Position* posture = Row_Of(Postures, orientation / 2)) {
        g3.patient_position = *posture;
        g3.patient_entry = orientation % 2 == 0 ? Patient_Entry::Feet_First : Patient_Entry::Head_First;
    }
}

void Set_Tracer_And_Detector(const Bytes& block, Image_NM_Info& nm) {
    Set_If_Empty(nm.radionuclide.original_name, block.trimmed(Isotope_At, 8));
    Set_If_Empty(nm.radiopharmaceutical.original_name, block.trimmed(Radiopharmaceutical_At, 32));
    nm.half_life = block.f32(Half_Life_At);
    nm.total_dose = block.f32(Dosage_At) * MBq_Per_Millicurie;
    Pelm_Time_Set_Time32(nm.radiopharmaceutical_start, block.i32(Dose_Start_At));

    const Acquisition_Type* type = Row_Of(Acquisition_Types, block.i16(Acquisition_Type_At));
    if (type && type->image_type) {
        Set_If_Empty(nm.image_type_3, "RECON TOMO");
        Set_If_Empty(nm.image_type_4, type->image_type);
    }
    if (nm.energy_window_lower_limit.empty()) nm.energy_window_lower_limit.push_back(block.i16(Lower_Threshold_At));
    if (nm.energy_window_upper_limit.empty()) nm.energy_window_upper_limit.push_back(block.i16(Upper_Threshold_At));
    nm.energy_window_count = nm.detector_count = 1;
}

/// Gives the number of matrices that the header announces for one bed position.
int Siemens_ECAT_Main_Header(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Dump_Main_Header(context, block);
    if (const File_Type* type = Row_Of(File_Types, block.i16(File_Type_At))) ima.scan_type = type->scan_type;
    Set_Study(block, ima);
    Set_Patient(block, ima.g3.write());
    Set_Tracer_And_Detector(block, ima.g4.nm.write());
    return std::max<int>(block.i16(Frames_At), 1) * std::max<int>(block.i16(Gates_At), 1);
}

bool Siemens_ECAT_Old_Format(Window_Handle context) {
    Report_Error(context, "old ECAT format");
    Error_Fct(context, Error_Level, MARK_BOLD "\t\t Please contact Pelmarinth for assistance");
    return false;
}

bool Report_File_Type(Window_Handle context, const File_Type& type) {
    Report_Error(context, "ECAT image type = " MARK_BLUE "%s", type.name);
    Error_Fct(context, Error_Level, MARK_BOLD "\t\t\t Please contact Pelmarinth for assistance");
    return false;
}

std::optional<Bytes> Read_Block(Input& input, int64_t number) {
    return input.Read_At((number - 1) * Block_Size, Block_Size, Byte_Order::Big);
}

/// Adds the first block of each matrix and gives the next directory block; nothing if there are too many entries.
std::optional<int32_t> Siemens_ECAT_Directory_Block(const Bytes& block, int expected, std::vector<int32_t>& matrices) {
    const int32_t used = block.i32(Used_Entries_At);
    if (used < 0 || used > Entries_Per_Block || used > expected - std::ssize(matrices)) return std::nullopt;
    for (int i = 0; i < used; ++i) matrices.push_back(block.i32(Entries_At + i * Entry_Size + Entry_First_Block_At));
    return block.i32(Next_Block_At);
}

/// The first block of each matrix; none after a failure.
std::vector<int32_t> Read_Directory(Window_Handle context, Input& input, int expected) {
    std::vector<int32_t> matrices;
    std::optional<int32_t> next = First_Directory_Block;
    for (int32_t current = Main_Block; next && *next > current;) {  // the last block points back to the first
        current = *next;
        const auto block = Read_Block(input, current);
        if (!block) return {};
        next = Siemens_ECAT_Directory_Block(*block, expected, matrices);
    }
    if (!next || std::ssize(matrices) < expected) Report_Warning(context, "Error creating header list");
    return matrices;
}

/// The data type states the sign and the byte order.
bool Set_Data_Type(Window_Handle context, int code, Image_Header& ima) {
    const Data_Type* type = Row_Of(Data_Types, code - First_Data_Type);
    if (!type) {
        Report_Warning(context, "Invalid data type (=%d)", code);
        return false;
    }
    ima.image_flags |= Image_Flag::Stated_Pixels;
    Image_Group_Pixel& g2 = ima.g2;
    g2.pix_plane = 1;
    g2.pix_store = type->bits;
    g2.pix_signed = type->bits > 8;
    g2.pix_swap = type->order;
    g2.pix_kind = type->kind;
    return true;
}

bool Siemens_ECAT_Image_Subheader(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Dump_Heading(context, "------ Ima Sub Header ------");
    Dump_Table(context, block, Subheader_Fields, Style);
    if (block.i16(Dimensions_At) > 3) {
        Report_Warning(context, "Not an image data set");
        return false;
    }
    Image_Group_Study& g1 = ima.g1;
    g1.position = Origin_If_Unset(g1.position) +
                  Vect(Length_At(block, X_Offset_At), Length_At(block, Y_Offset_At), -Length_At(block, Z_Offset_At));
    g1.spacing.x = Length_At(block, X_Pixel_Size_At);
    g1.spacing.y = Length_At(block, Y_Pixel_Size_At);
    g1.spacing.z = -Length_At(block, Z_Pixel_Size_At);
    Set_If_Empty(g1.series_comment, block.trimmed(Annotation_At, 40));
    ima.g2.image_min_stored = block.i16(Image_Min_At);
    ima.g2.image_max_stored = block.i16(Image_Max_At);
    // The stored integers times the scale factor are the values; an unset or unusable factor leaves them as stored.
    if (const float scale = block.f32(Scale_Factor_At); std::isnormal(scale)) ima.g2.slope = scale;
    ima.g4.scan_time = static_cast<float>(block.i32(Frame_Duration_At)) / 1000;
    if (block.f32(Decay_Factor_At) > 1) ima.g4.nm.write().image_correction.assign(1, "DECY");

    return Image_Set_Size(context, ima, block.i16(Columns_At), block.i16(Rows_At), block.i16(Planes_At)) &&
           Set_Data_Type(context, block.i16(Data_Type_At), ima);
}

bool Read_Matrix(Window_Handle context, Input& input, int32_t first_block, bool is_image, Image_Header& ima) {
    if (first_block <= First_Directory_Block) {
        return Report_Error(context, "Invalid matrix block (" MARK_BLUE "%d" MARK_BLACK ")", first_block);
    }
    const auto subheader = Read_Block(input, first_block);
    return subheader && Image_Set_Offset(context, ima, input.Position()) &&
           (!is_image || Siemens_ECAT_Image_Subheader(context, *subheader, ima));
}

/// Replaces the record of the main header with a copy of it for each matrix, for as many images as there is room for;
/// the subheaders of the others only count their planes.
bool Read_Matrices(Window_Handle context, Input& input, std::span<const int32_t> matrices, bool is_image,
                   Header_List& list) {
    const int64_t room = Load_Scope::Room();
    Header_List records;
    int64_t taken = 0, images = 0, file_images = 0;
    for (const int32_t first_block : matrices) {
        Image_Header ima;
        if (!Pelm_Image_Copy_Header(context, ima, list.front()) ||
            !Read_Matrix(context, input, first_block, is_image, ima)) {
            return false;
        }
        file_images += Image_Frame_Count(ima);
        if (images >= room) continue;

        // Entries that name the same blocks over and over would make a small file cost any amount of memory.
        const int64_t size = Image_Raw_Size(ima).value_or(INT64_MAX);
        taken += Block_Size + (input.Has(ima.ima_offset, size) ? size : 0);
        if (taken > input.Size()) return Report_Error(context, "The matrices of the ECAT directory overlap");
        if (!Require_Plausible_Headers(context, (std::ssize(records) + 1) * Image_Header_Owned_Bytes(list.front()))) {
            return false;
        }
        images += Image_Frame_Count(ima);
        records.push_back(std::move(ima));
    }
    static_cast<void>(Images_That_Fit(context, file_images));  // the loader keeps the planes that fit
    list = std::move(records);
    return true;
}

}  // namespace

bool Siemens_ECAT_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& ima = list.front();
    Start_Record(ima, Modality::NM);
    ima.image_flags |= Position_Is_Centre;
    Set_If_Empty(ima.g4.model, "ECAT");
    Set_Series_From_Name(context, ima);

    auto input = Image_Open(context, ima);
    const auto main = input ? Read_Block(*input, Main_Block) : std::nullopt;
    if (!main) return false;
    if (!main->matches(0, "MATRIX")) return Siemens_ECAT_Old_Format(context);

    const int expected = Siemens_ECAT_Main_Header(context, *main, ima);
    const File_Type* type = Row_Of(File_Types, main->i16(File_Type_At));
    if (type && !type->is_image) return Report_File_Type(context, *type);

    const std::vector<int32_t> matrices = Read_Directory(context, *input, expected);
    return !matrices.empty() && Read_Matrices(context, *input, matrices, type != nullptr, list);
}

namespace {

using enum Format_Code;

constexpr Format_Row Siemens_ECAT_Rows[] = {
    {Siemens_ECAT, Siemens_ECAT_Read_Header},
};

constexpr Signature Siemens_ECAT_Signatures[] = {
    {Head::Short, Siemens_ECAT, 0, "MATRIX7"},
};

}  // namespace

constexpr Format_Entry Siemens_ECAT_Format = {Siemens_ECAT_Rows, Siemens_ECAT_Signatures};

}  // namespace pelm
