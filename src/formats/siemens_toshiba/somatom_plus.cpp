#include "formats/siemens_toshiba/somatom_plus.h"

#include "formats/common/fields.h"
#include "formats/common/fixed_header.h"
#include "formats/common/geometry.h"
#include "formats/siemens_toshiba/siemens_common.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/orientation.h"

namespace pelm {
namespace {

using namespace field;
using namespace siemens;

constexpr int Header_Size = 4096;
constexpr uint16_t Matrix_Sizes[] = {256, 512};

constexpr int Scale_At = 0x270;
constexpr int Study_Date_At = 0x354;
constexpr int Study_Time_At = 0x360;
constexpr int Birth_Date_At = 0x36B;
constexpr int Sex_At = 0x376;

// Of the pilot value and the two directions only the low word counts.
constexpr int Voltage_At = 0x430;
constexpr int Exposure_At = 0x438;
constexpr int Exposure_Time_At = 0x43C;
constexpr int Thickness_At = 0x440;
constexpr int Pilot_At = 0x458;
constexpr int Current_At = 0x4AC;
constexpr int Topogram_Direction_At = 0x504;
constexpr int Axial_Direction_At = 0x508;
constexpr int Diameter_At = 0x530;
constexpr int Zoom_At = 0x534;

constexpr int Table_Position_At = 0x608;
constexpr int Number_At = 0x618;
constexpr int Image_Date_At = 0x61C;
constexpr int Image_Time_At = 0x628;
constexpr int Image_Comment_At = 0x680;

// The text block repeats what is printed on the film, some values behind a tag of two letters.
constexpr int Text_Block_At = 0xC00;
constexpr int Model_At = 0xC00;
constexpr int Hospital_At = 0xC1E;
constexpr int Patient_Name_At = 0xC60;
constexpr int Patient_ID_At = 0xC78;
constexpr int Gantry_Tilt_At = 0xCC1;
constexpr int Centre_Across_At = 0xCD9;
constexpr int Centre_Down_At = 0xCE5;
constexpr int Left_Side_At = 0xCFD;
constexpr int Top_Side_At = 0xD07;
constexpr int Study_Comment_At = 0xD11;
constexpr int Fields_End = 0xD1B;
constexpr int Tag_Size = 2;

struct Side {
    std::string_view word;  ///< its first three letters
    Direction_Code code;

    // How the patient lies when this side is at the image's left.
    Patient_Position seen_from_the_front = Patient_Position::Unknown;
    Patient_Position seen_from_the_side = Patient_Position::Unknown;
};
constexpr Side Sides[] = {
    {"LEF", Direction_Code::From_Left, Patient_Position::Prone, Patient_Position::Decubitus_Right},
    {"RIG", Direction_Code::From_Right, Patient_Position::Supine, Patient_Position::Decubitus_Left},
    {"POS", Direction_Code::From_Posterior, Patient_Position::Decubitus_Left, Patient_Position::Prone},
    {"ANT", Direction_Code::From_Anterior, Patient_Position::Decubitus_Right, Patient_Position::Supine},
    {"HEA", Direction_Code::From_Head},
    {"FEE", Direction_Code::From_Feet},
};

constexpr Dump_Style Style{.label_width = -22};
constexpr Dump_Field Study_Fields[] = {
    {0x204, Text(4), "Version"},
    {0x208, Text(12), "Date"},
    {0x214, Text(16), "Time"},
    {Scale_At, F32_VAX, "? pix scale fact", "%f"},
    {0x274, F32_VAX, "? (float): (0x274)", "%f"},
    {0x278, F32_VAX, "? (float): (0x278)", "%f"},
    {0x2B8, Text(10), "SPI UID (a)"},
    {0x2C4, Text(16), "SPI UID (b)"},
    {Study_Date_At, Text(12), "Study Date"},
    {Study_Time_At, Text(8), "Study Time"},
    {Birth_Date_At, Text(11), "Patient Birth"},
    {Sex_At, Text(1), "Patient Sex"},
};
constexpr Dump_Field Acquisition_Fields[] = {
    {0x414, I32, "FOV"},
    {0x418, Text(20), "text"},
    {Voltage_At, I32, "Tube Voltage (kV)"},
    {Exposure_At, I32, "Exposure (mAs)"},
    {Exposure_Time_At, F32_VAX, "Exp Time (sec)", "%f"},
    {Thickness_At, I32, "Thickness"},
    {Pilot_At, I32, "pilot res"},
    {Current_At, I32, "Tube Current (mA)"},
    {Topogram_Direction_At, I32, "y dir"},
    {Axial_Direction_At, I32, "z dir"},
    {Diameter_At, I32, "Image diam. (mm)"},
    {Zoom_At, F32_VAX, "Zoom", "%f"},
};
constexpr Dump_Field Image_Fields[] = {
    {Table_Position_At, I32, "table pos"},
    {0x610, I32, "table start"},
    {Number_At, I32, "Image Number"},
    {Image_Date_At, Text(12), "Image Date"},
    {Image_Time_At, Text(12), "Image Time"},
    {0x654, I32, "table stop"},
    {Image_Comment_At, Text(40), "Image Comment"},
};
constexpr Dump_Field Text_Fields[] = {
    {Model_At, Text(24), "Model"},
    {0xC19, Text(12), "Version"},
    {Hospital_At, Text(30), "Hospital"},
    {0xC3C, Text(12), "Time"},
    {0xC48, Text(12), "Scan Num"},
    {0xC54, Text(12), "Table Pos"},
    {Patient_Name_At, Text(24), "Patient Name"},
    {Patient_ID_At, Text(12), "Patient ID"},
    {0xC85, Text(12), "Date"},
    {0xC91, Text(12), "TI=Exp Time"},
    {0xC9D, Text(12), "mAs=Dose"},
    {0xCA9, Text(12), "kV=Tube voltage"},
    {0xCB5, Text(12), "SL=Slice Thickness"},
    {Gantry_Tilt_At, Text(12), "GT=Gantry Tilt"},
    {0xCCD, Text(12), "ZO=Zoom"},
    {Centre_Across_At, Text(12), "CE="},
    {Centre_Down_At, Text(10), ""},
    {0xCF1, Text(12), "mA=Tube Current"},
    {Left_Side_At, Text(10), "left side"},
    {Top_Side_At, Text(10), "top side"},
    {Study_Comment_At, Text(10), "Study Comment"},
};

struct Dump_Block {
    const char* heading;
    std::span<const Dump_Field> fields;
};
constexpr Dump_Block Dump_Blocks[] = {
    {"------- SOMATOM PLUS Block at 0x0200 ---------", Study_Fields},
    {"-------  Block at 0x0400 ---------", Acquisition_Fields},
    {"-------  Block at 0x0600 ---------", Image_Fields},
    {"------- SOMATOM PLUS Text Block at 0x0C00 ---------", Text_Fields},
};

/// That model numbers its series where the others number their images.
bool Is_Model_S(const Bytes& header) {
    return Contains(header.text(Text_Block_At, header.size() - Text_Block_At), "SOMATOM PLUS S");
}

void Dump_Header(Window_Handle context, const Bytes& header) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, "------ SIEMENS SOMATOM PLUS Raw ------");
    for (const Dump_Block& block : Dump_Blocks) {
        Dump_Heading(context, block.heading);
        for (const Dump_Field& field : block.fields) {
            if (field.type.kind != Field_Type::Kind::Signed) {
                Dump_Table(context, header, {&field, 1}, Style);
                continue;
            }
            const char* label = field.offset == Number_At && Is_Model_S(header) ? "Series Number" : field.label;
            Dump_Value(context, Style, label, "%d (0x%x)", header.i32(field.offset), header.u32(field.offset));
        }
    }
}

float Integer_At(const Bytes& header, int at) { return static_cast<float>(header.i32(at)); }
float Printed_At(const Bytes& header, int at) { return static_cast<int16_t>(To_Int(header.text(at, 10))); }

void Set_Identity(const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    Pelm_Date_Set_Str(g1.study_date, header.text(Study_Date_At, 12), Date_Template);
    Pelm_Time_Set_Str(g1.study_time, header.text(Study_Time_At, 8), Time_Template);
    Pelm_Date_Set_Str(g1.image_date, header.text(Image_Date_At, 12), Date_Template);
    Pelm_Time_Set_Str(g1.image_time, header.text(Image_Time_At, 12), Time_Template);
    Set_If_Empty(g1.image_comment, header.trimmed(Image_Comment_At, 40));
    Set_If_Empty(g1.study_comment, header.trimmed(Study_Comment_At, 10));
    if (Is_Model_S(header)) {
        if (g1.series_num == 0 || g1.series_num == 1) g1.series_num = header.i32(Number_At);
    } else if (g1.image_num == 0) {
        g1.image_num = header.i32(Number_At);
    }

    Pelm_Date_Set_Str(ima.g3.write().birth_date, header.text(Birth_Date_At, 11), Date_Template);
    ima.g3.write().patient_sex = header.get<char>(Sex_At);
    Set_If_Empty(ima.g3.write().hospital_name, header.trimmed(Hospital_At, 30));
    Set_Name(ima.g3.write().patient_name, header, Patient_Name_At, 24);
    Set_If_Empty(ima.g3.write().patient_ID, header.trimmed(Patient_ID_At, 12));
    Set_If_Empty(ima.g4.model, header.trimmed(Model_At, 24));
}

void Set_Acquisition(const Bytes& header, Image_Header& ima) {
    ima.g4.kvp = Integer_At(header, Voltage_At);
    ima.g4.exposure = Integer_At(header, Exposure_At);
    ima.g4.scan_time = header.f32_vax(Exposure_Time_At);
    ima.g4.tube_current = Integer_At(header, Current_At);
    ima.g4.table_position = Integer_At(header, Table_Position_At);
    ima.g4.gantry_tilt = Printed_At(header, Gantry_Tilt_At + Tag_Size);
    ima.g1.voxel_size.z = Integer_At(header, Thickness_At);
    for (const Side& side : Sides) {
        if (header.matches(Left_Side_At, side.word)) ima.g1.slice_org_horiz = side.code;
        if (header.matches(Top_Side_At, side.word)) ima.g1.slice_org_vert = side.code;
    }
}

/// False when there is no spacing to be had.
bool Set_Field_Of_View(const Bytes& header, float scale, Image_Header& ima) {
    ima.g4.scan_diameter = Integer_At(header, Diameter_At) * scale;
    const float zoom = header.f32_vax(Zoom_At);
    if (zoom == 0 || ima.x == 0) return false;
    ima.g4.recon_diameter = ima.g4.scan_diameter / zoom;
    ima.g1.spacing.x = ima.g1.spacing.y = ima.g4.recon_diameter / ima.x;
    return true;
}

void Set_Geometry(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    ima.image_flags |= Image_Flag::Directions_Given;
    const auto [across, down, normal] = Completed_Directions(context, ima);

    if (ima.scan_type == Scan_Type::Axial) {
        ima.image_flags |= Position_Is_Centre;
        Set_Field_Of_View(header, header.f32_vax(Scale_At), ima);
        ima.g4.table_position *= header.i16(Axial_Direction_At);
        g1.position = Vect(0, 0, ima.g4.table_position) + Printed_At(header, Centre_Across_At + Tag_Size) * across +
                      Printed_At(header, Centre_Down_At) * down;
        return;
    }
    ima.image_flags &= ~Image_Flag::Slice_Origin_Mask;
    ima.image_flags |= Image_Flag::SLICE_ORG_CENTER_HORIZ | Image_Flag::SLICE_ORG_BOT;
    const bool has_spacing = Set_Field_Of_View(header, 1, ima);
    g1.position = {0, 0, ima.g4.table_position * header.i16(Topogram_Direction_At)};

    // A topogram of half the length is centred in its image.
    if (has_spacing && header.i16(Pilot_At) == ima.y / 2) g1.position += down * (g1.spacing.y * ima.y / 4);
}

void Set_Patient_Position(const Bytes& header, Image_Header& ima) {
    const int direction = header.i16(ima.scan_type == Scan_Type::Axial ? Axial_Direction_At : Topogram_Direction_At);
    ima.g3.write().patient_entry = direction > 0 ? Patient_Entry::Head_First : Patient_Entry::Feet_First;
    for (const Side& side : Sides) {
        const Patient_Position posture =
            Has(ima.scan_type, Scan_Type::Sagittal) ? side.seen_from_the_side : side.seen_from_the_front;
        if (side.code == ima.g1.slice_org_horiz && posture != Patient_Position::Unknown) {
            ima.g3.write().patient_position = posture;
        }
    }
}

}  // namespace

bool Siemens_SomatomPlus_Read_Header_2(Window_Handle context, const Bytes& bytes, Image_Header& ima) {
    if (bytes.size() < Fields_End) return false;
    const Bytes header = bytes.with_order(Byte_Order::Little);
    Dump_Header(context, header);

    Set_Identity(header, ima);
    Set_Acquisition(header, ima);
    ima.scan_type = Scan_Type_From_Edges(ima);
    if (Has_Edges(ima)) Set_Geometry(context, header, ima);
    Set_Patient_Position(header, ima);
    Set_CT_Pixels(ima);
    return true;
}

bool Siemens_SomatomPlus_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Start_Record(ima, Modality::CT);
    ima.image_flags |= Position_Is_Centre;
    ima.g2.pix_swap = Byte_Order::Little;
    const auto header = Read_Fixed_Header(context, ima, Header_Size, Byte_Order::Little);
    if (!header) return false;

    for (const uint16_t size : Matrix_Sizes) {
        if (ima.file_size >= size * size * 2) ima.x = ima.y = size;
    }
    return Siemens_SomatomPlus_Read_Header_2(context, *header, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row Siemens_Somatom_Plus_Rows[] = {
    {Siemens_Somatom_Plus, Siemens_SomatomPlus_Read_Header, siemens::Refuse_Compressed_Native},
};

constexpr Signature Siemens_Somatom_Plus_Signatures[] = {
    {Head::Long, Siemens_Somatom_Plus, 664, "SOMATOM PLUS", nullptr, 676},
};

}  // namespace

constexpr Format_Entry Siemens_Somatom_Plus_Format = {Siemens_Somatom_Plus_Rows, Siemens_Somatom_Plus_Signatures};

}  // namespace pelm
