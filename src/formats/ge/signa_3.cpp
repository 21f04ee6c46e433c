#include "formats/ge/signa_3.h"

#include <array>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "formats/common/units.h"
#include "formats/ge/signa_fields.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/names.h"

namespace pelm {
namespace {

using namespace field;

// The header is eight sections; offsets count from the start of each.
constexpr std::array Section_Sizes = {2048, 1024, 1024, 1024, 1024, 2048, 5120, 1024};
constexpr int Study_Section = 2, Serie_Section = 3, Image_Section = 4;

namespace study {
constexpr int Number_At = 64;
constexpr int Day_At = 88, Month_At = 90, Year_At = 92;
constexpr int Hour_At = 102, Minute_At = 104, Second_At = 106;
constexpr int Patient_Name_At = 108;
constexpr int Patient_ID_At = 140;
constexpr int Age_At = 156;
constexpr int Sex_At = 160;
constexpr int Description_At = 262;
constexpr int Comment_At = 322;
}  // namespace study

namespace serie {
constexpr int Number_At = 62;
constexpr int Description_At = 104;
constexpr int Description_2_At = 164;
constexpr int Coil_Type_At = 226;
constexpr int Coil_Name_At = 228;
constexpr int Plane_At = 276;
constexpr int Field_Strength_At = 296;  // gauss
constexpr int Field_Of_View_At = 302;
constexpr int Center_R_At = 306, Center_A_At = 310, Center_S_At = 314;
constexpr int Orientation_At = 318;
constexpr int Position_At = 320;
constexpr int Anatomical_Reference_At = 322;
constexpr int Matrix_At = 402;
}  // namespace serie

namespace image {
constexpr int Number_At = 88;
constexpr int Location_At = 146;
constexpr int Table_Position_At = 150;
constexpr int Thickness_At = 154;
constexpr int Gap_At = 158;
constexpr int TR_At = 164, TE_At = 172, TI_At = 176;  // microseconds
constexpr int Scan_Time_At = 168;
constexpr int Echoes_At = 196;
constexpr int Echo_Number_At = 198;
constexpr int Averages_At = 202;
constexpr int Storage_Low_Byte_At = 283;
constexpr int Top_Left_At = 418, Top_Right_At = 430, Bottom_Left_At = 442;  // right, anterior, superior
}  // namespace image

constexpr const char* Coil_Types[] = {"head", "body", "surface"};
constexpr const char* Serie_Types[] = {"normal", "screen save", "composite"};
constexpr const char* Plane_Types[] = {"axial", "sagittal", "coronal", "oblique", "screen save"};
constexpr const char* Image_Modes[] = {"2D single", "2D multiple", "3D volume", "cine", "spectroscopy"};
constexpr const char* Orientations[] = {"supine", "prone", "Lt", "Rt"};
constexpr const char* Positions[] = {"head first", "feet first"};

constexpr Scan_Type Scan_Types[] = {Scan_Type::Axial, Scan_Type::Sagittal, Scan_Type::Coronal, Scan_Type::Oblique};
constexpr Patient_Entry Patient_Entries[] = {Patient_Entry::Head_First, Patient_Entry::Feet_First};
constexpr Patient_Position Patient_Positions[] = {Patient_Position::Supine, Patient_Position::Prone,
                                                  Patient_Position::Decubitus_Left, Patient_Position::Decubitus_Right};

constexpr Dump_Field Named(int at, const char* label, Code_Names names) {
    return {.offset = at, .type = I16, .label = label, .names = names, .to_text = Name_If_Known};
}

constexpr Dump_Style Style{.label_width = -22, .before_value = MARK_BLUE " "};
constexpr Dump_Field Study_Fields[] = {
    {study::Number_At, Text(5), "Study number:"},
    {78, Text(9), "Date of study:"},
    {94, Text(8), "Time of study:"},
    {study::Patient_Name_At, Text(32), "Patient Name:"},
    {study::Patient_ID_At, Text(12), "Patient ID:"},
    {study::Age_At, Text(3), "Patient age:"},
    {study::Sex_At, Text(1), "Patient sex:"},
};
constexpr Dump_Field Serie_Fields[] = {
    {serie::Number_At, Text(3), "Serie number:"},
    {serie::Description_At, Text(60), "Serie desc.:"},
    {serie::Description_2_At, Text(60), ""},
    Named(224, "Serie type:", Serie_Types),
    {serie::Coil_Type_At, I16, "Coil type:"},
    {serie::Coil_Name_At, Text(16), "Coil name:"},
    {244, I16, "Contrast desc.:"},
    Named(serie::Plane_At, "Plane type:", Plane_Types),
    Named(294, "Image mode:", Image_Modes),
    {serie::Field_Strength_At, I16, "Field strength:"},
    {298, I16, "Pulse sequence:"},
    {serie::Field_Of_View_At, F32_IBM, "Field Of View:", "%f"},
    {serie::Center_R_At, F32_IBM, "Center:         R+L- =", "%f"},
    {serie::Center_A_At, F32_IBM, "                A+P- =", "%f"},
    {serie::Center_S_At, F32_IBM, "                S+I- =", "%f"},
    Named(serie::Orientation_At, "Orientation:", Orientations),
    Named(serie::Position_At, "Position:", Positions),
    {398, I16, "Scan matrix X:"},
    {400, I16, "Scan matrix Y:"},
    {serie::Matrix_At, I16, "Image matrix:"},
};
constexpr Dump_Field Image_Fields[] = {
    {image::Number_At, Text(3), "Image number:"},
    {image::Location_At, F32_IBM, "Image location:", "%f"},
    {image::Table_Position_At, F32_IBM, "Table position:", "%f"},
    {image::Thickness_At, F32_IBM, "Image thickness:", "%f"},
    {image::Gap_At, F32_IBM, "Image spacing:", "%f"},
    {image::TR_At, F32_IBM, "TR:", "%f", {}, 1e-3},
    {image::TE_At, F32_IBM, "TE:", "%f", {}, 1e-3},
    {image::TI_At, F32_IBM, "TI:", "%f", {}, 1e-3},
    {image::Echoes_At, I16, "number of echos:"},
    {image::Echo_Number_At, I16, "Echo number:"},
    {image::Top_Left_At, F32_IBM, "R Coord of Top LH Corner:", "%f"},
    {image::Top_Left_At + 4, F32_IBM, "A Coord of Top LH Corner:", "%f"},
    {image::Top_Left_At + 8, F32_IBM, "S Coord of Top LH Corner:", "%f"},
    {image::Top_Right_At, F32_IBM, "R Coord of Top RH Corner:", "%f"},
    {image::Top_Right_At + 4, F32_IBM, "A Coord of Top RH Corner:", "%f"},
    {image::Top_Right_At + 8, F32_IBM, "S Coord of Top RH Corner:", "%f"},
    {image::Bottom_Left_At, F32_IBM, "R Coord of Bottom LH Corner:", "%f"},
    {image::Bottom_Left_At + 4, F32_IBM, "A Coord of Bottom LH Corner:", "%f"},
    {image::Bottom_Left_At + 8, F32_IBM, "S Coord of Bottom LH Corner:", "%f"},
};

void Dump_Block(Window_Handle context, const char* name, const Bytes& block, std::span<const Dump_Field> fields) {
    Error_Fct(context, Header_Dump_Level, MARK_BOLD MARK_BLACK "----- GE Signa_3 %s header -----" MARK_NORMAL MARK_BLUE,
              name);
    Dump_Table(context, block, fields, Style);
}

std::string Coil_Text(const Bytes& block) {
    const std::string name = block.text(serie::Coil_Name_At, 16);
    if (const char* type = Code_Name(Coil_Types, block.i16(serie::Coil_Type_At), nullptr)) {
        return String_Format("%s %-16s", type, name.c_str());
    }
    return Trim(name).empty() ? "" : String_Format("%-16s", name.c_str());
}

void GE_SIGNA_3_Read_Header_Study(Window_Handle context, const Bytes& block, Image_Header& ima) {
    using namespace study;
    Trace_Entry(context, Level::Trace_4);
    Dump_Block(context, "Study", block, Study_Fields);

    ima.g1.study_num = To_Int(block.text(Number_At, 5));
    Set_Name(ima.g3.write().patient_name, block, Patient_Name_At, 32);
    Set_If_Empty(ima.g3.write().patient_ID, block.trimmed(Patient_ID_At, 12));
    Image_Header_Set_Age(ima, block.text(Age_At, 3));
    ima.g3.write().patient_sex = To_Upper(block.get<char>(Sex_At));
    Pelm_Date_Set(ima.g1.image_date, block.i16(Year_At) + 1900, block.i16(Month_At), block.i16(Day_At));
    Pelm_Time_Set(ima.g1.image_time, block.i16(Hour_At), block.i16(Minute_At), block.i16(Second_At));
    Set_If_Empty(ima.g1.study_comment, block.trimmed(Description_At, 60));
    Set_If_Empty(ima.g3.write().comments[0], block.trimmed(Comment_At, 120));
}

bool GE_SIGNA_3_Read_Header_Serie(Window_Handle context, const Bytes& block, Image_Header& ima) {
    using namespace serie;
    Trace_Entry(context, Level::Trace_4);
    Dump_Block(context, "Serie", block, Serie_Fields);

    ima.g1.series_num = To_Int(block.text(Number_At, 3));
    Set_If_Empty(ima.g1.series_comment, block.trimmed(Description_At, 60));
    Set_If_Empty(ima.g3.write().comments[1], block.trimmed(Description_2_At, 60));
    ima.g4.mr.write().receiving_coil = Coil_Text(block);
    ima.g4.mr.write().field_strength = static_cast<float>(block.i16(Field_Strength_At)) / Gauss_Per_Tesla;
    Set_If_Empty(ima.g4.anatomical_reference, block.trimmed(Anatomical_Reference_At, 32));

    // Without corners that frame the image, the pipeline derives its directions from these three.
    Set_From_Code(ima.scan_type, Scan_Types, block.u16(Plane_At));
    Set_From_Code(ima.g3.write().patient_entry, Patient_Entries, block.u16(Position_At));
    Set_From_Code(ima.g3.write().patient_position, Patient_Positions, block.u16(Orientation_At));

    ima.g1.position.x = block.f32_ibm(Center_R_At);
    ima.g1.position.y = block.f32_ibm(Center_A_At);
    ima.g1.position.z = Origin_If_Unset(ima.g1.position).z + block.f32_ibm(Center_S_At);
    ima.g1.image_extent.x = ima.g1.image_extent.y = ima.g4.recon_diameter = block.f32_ibm(Field_Of_View_At);
    return Image_Set_Size(context, ima, block.i16(Matrix_At), block.i16(Matrix_At));
}

void GE_SIGNA_3_Read_Header_Image(Window_Handle context, const Bytes& block, Image_Header& ima) {
    using namespace image;
    Trace_Entry(context, Level::Trace_4);
    Dump_Block(context, "Image", block, Image_Fields);

    ima.g1.image_num = To_Int(block.text(Number_At, 3));
    ima.g1.position.z = Origin_If_Unset(ima.g1.position).z + block.f32_ibm(Location_At);
    ima.g1.voxel_size.z = block.f32_ibm(Thickness_At);
    ima.g1.spacing.z = block.f32_ibm(Gap_At) + ima.g1.voxel_size.z;
    ima.g4.table_position = block.f32_ibm(Table_Position_At);
    ima.g4.scan_time = block.f32_ibm(Scan_Time_At);

    Image_MR_Info& mr = ima.g4.mr.write();
    mr.repetition_time = block.f32_ibm(TR_At) / 1000;
    mr.echo_time = block.f32_ibm(TE_At) / 1000;
    mr.inversion_time = block.f32_ibm(TI_At) / 1000;
    mr.echo_train_length = block.u16(Echoes_At);
    mr.echo_number = block.u16(Echo_Number_At);
    mr.averages = block.i16(Averages_At);

    Image_Set_Bits(ima, 16, 12, false);
    ima.g2.storage_kind = static_cast<Storage_Kind>(block.u8(Storage_Low_Byte_At));

    // The centre and the plane place the image only roughly, and not which way its rows run.
    const auto corner = [&block](int at) {
        return Vect(block.f32_ibm(at), block.f32_ibm(at + 4), block.f32_ibm(at + 8));
    };
    const signa::Corners corners = {corner(Top_Left_At), corner(Top_Right_At), corner(Bottom_Left_At)};
    if (signa::Frame_The_Image(corners, ima)) signa::Place_By_Corners(ima, corners);
}

}  // namespace

bool GE_SIGNA_3_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Big;
    ima.scan_type = Scan_Type::Axial;
    ima.modality = Modality::MR;
    Set_If_Empty(ima.g4.manufacturer, "GE");

    auto input = Image_Open(context, ima);
    if (!input) return false;
    std::array<Bytes, Section_Sizes.size()> sections;
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto section = input->Read(Section_Sizes[i], Byte_Order::Big);
        if (!section) return false;
        sections[i] = *section;
    }
    if (!Image_Set_Offset(context, ima, input->Position())) return false;

    GE_SIGNA_3_Read_Header_Study(context, sections[Study_Section], ima);
    if (!GE_SIGNA_3_Read_Header_Serie(context, sections[Serie_Section], ima)) return false;
    GE_SIGNA_3_Read_Header_Image(context, sections[Image_Section], ima);
    Dump_Rule(context);
    return true;
}

namespace {

using enum Format_Code;

bool Refuse_Compressed_Signa_3(Window_Handle context, Image_Header& ima) {
    return Refuse_Compressed(context, ima, "SIGNA_3");
}

constexpr Format_Row GE_Signa_3_Rows[] = {
    {GE_Signa_3, GE_SIGNA_3_Read_Header, Refuse_Compressed_Signa_3},
};

constexpr Signature GE_Signa_3_Signatures[] = {
    {Head::Long, GE_Signa_3, 3072, "STUDY HEAD", nullptr, 3086},
};

}  // namespace

constexpr Format_Entry GE_Signa_3_Format = {GE_Signa_3_Rows, GE_Signa_3_Signatures};

}  // namespace pelm
