#include <vector>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "formats/ge/signa_5_dump.h"
#include "formats/ge/signa_blocks.h"
#include "formats/ge/signa_fields.h"

namespace pelm {
namespace {

using namespace signa;

namespace exam {
constexpr int Number_At = 8;
constexpr int Hospital_At = 10;
constexpr int Magnet_At = 80;
constexpr int Patient_ID_At = 84;
constexpr int Patient_Name_At = 97;
constexpr int Age_At = 122;
constexpr int Weight_At = 128;
constexpr float Grams_Per_Kilogram = 1000;
constexpr int Date_At = 208;
constexpr int Physician_At = 212;
constexpr int Radiologist_At = 245;
constexpr int Operator_At = 278;
constexpr int Description_At = 282;
constexpr int Type_At = 305;
}  // namespace exam

namespace serie {
constexpr int Number_At = 10;
constexpr int Description_At = 20;
constexpr int Type_At = 68;
constexpr int Scan_Type_At = 74;
constexpr int Position_At = 78;  // these two are the low halves of 32-bit fields
constexpr int Entry_At = 82;
constexpr int Anatomical_Reference_At = 84;
constexpr int Protocol_At = 92;

constexpr int Last_Scan_Type = 3, Last_Position = 8, Last_Entry = 2;

/// What each series type adds to the scan type.
constexpr Scan_Type Type_Bits[] = {
    Scan_Type::None,        Scan_Type::None,    Scan_Type::None,    Scan_Type::Scout,   Scan_Type::Derived,
    Scan_Type::Screen_Save, Scan_Type::Derived, Scan_Type::Derived, Scan_Type::Derived, Scan_Type::Derived,
};
}  // namespace serie

namespace image {
constexpr int Number_At = 12;
constexpr int Date_At = 18;
constexpr int Duration_At = 22;
constexpr int Matrix_X_At = 30, Matrix_Y_At = 32;
constexpr int IV_Agent_At = 72, Oral_Agent_At = 87;
constexpr int Contrast_Mode_At = 106;
constexpr int Plane_At = 114;
constexpr int Scout_Type_At = 122;
constexpr int Location_At = 126;
constexpr Geometry_Offsets Geometry = {.thickness = 26, .pixel_size = 50, .scan_spacing = 116, .corners = 154};

// CT
constexpr int Table_Height_At = 206;
constexpr int Generator_At = 216;
constexpr int Scan_Diameter_At = 332;
constexpr int Rotation_At = 498;

// MR
constexpr int Times_At = 194;
constexpr int Echoes_At = 210;
constexpr int Echo_Number_At = 212;
}  // namespace image

/// A 5B block is a 5.x block with padding between its fields: the 5.x bytes before `end` stand `shift` further on.
struct Stretch {
    int end;
    int shift;
};
constexpr Stretch Exam_5B[] = {{44, 0}, {84, 2}, {318, 4}, {352, 10}, {356, 12}};
constexpr Stretch Serie_5B[] = {{84, 0}, {117, 2}};
constexpr Stretch Image_5B[] = {{18, 0}, {124, 2}, {130, 4}, {194, 6}};
constexpr Stretch CT_Part_5B[] = {{216, 6}, {232, 8}};
constexpr Stretch MR_Part_5B[] = {{224, 6}};

/// The block in the 5.x layout. It ends with the last stretch, and so does its dump.
Bytes Without_Padding(const Bytes& block, std::span<const Stretch> stretches) {
    std::vector<uint8_t> bytes;
    for (const auto& [end, shift] : stretches) {
        for (int64_t at = std::ssize(bytes); at < end; ++at) bytes.push_back(block.u8(at + shift));
    }
    return Bytes(std::move(bytes), block.order());
}

void Set_Exam(const Bytes& block, Image_Header& ima) {
    using namespace exam;
    ima.modality = Modality_At(block, Type_At);
    if (ima.modality != Modality::CT) ima.g4.mr.write().field_strength = Tesla_At(block, Magnet_At);
    ima.g1.study_num = block.i16(Number_At);
    Set_Instant(ima.g1.study_date, ima.g1.study_time, block.i32(Date_At));
    Set_If_Empty(ima.g1.study_comment, block.trimmed(Description_At, 23));

    Image_Group_Patient& g3 = ima.g3.write();
    Set_If_Empty(g3.hospital_name, block.trimmed(Hospital_At, 33));
    Set_If_Empty(g3.patient_ID, block.trimmed(Patient_ID_At, 13));
    Set_Name(g3.patient_name, block, Patient_Name_At, 25);
    Set_Age_And_Sex(g3, block, Age_At);
    g3.patient_weight = static_cast<float>(block.i32(Weight_At)) / Grams_Per_Kilogram;  // whole grams
    Set_Name(g3.physician_name, block, Physician_At, 33);
    Set_Name(g3.radiologist_name, block, Radiologist_At, 33);
    Set_Name(g3.operator_name, block, Operator_At, 4);
}

/// All but the scan type.
void Decode_Serie(Window_Handle context, const Bytes& block, Image_Header& ima) {
    using namespace serie;
    genesis::Dump_Serie(context, block);
    ima.g1.series_num = block.i16(Number_At);
    Set_If_Empty(ima.g1.series_comment, block.trimmed(Description_At, 30));
    Set_If_Empty(ima.g4.anatomical_reference, block.trimmed(Anatomical_Reference_At, 3));
    Set_If_Empty(ima.g3.write().comments[0], block.trimmed(Protocol_At, 25));

    // A valid code that says nothing leaves the field alone; an invalid one clears it.
    if (const int code = block.u16(Position_At);
        code > Last_Position || Position_Of(code) != Patient_Position::Unknown) {
        ima.g3.write().patient_position = Position_Of(code);
    }
    if (const int code = block.u16(Entry_At); code > Last_Entry || Entry_Of(code) != Patient_Entry::Unknown) {
        ima.g3.write().patient_entry = Entry_Of(code);
    }
}

/// What CT and MR images share.
bool Decode_Image(Window_Handle context, const Bytes& block, Image_Header& ima) {
    using namespace image;
    ima.g1.image_num = block.i16(Number_At);
    Set_Instant(ima.g1.image_date, ima.g1.image_time, block.i32(Date_At));
    ima.g4.scan_time = Seconds_At(block, Duration_At, ima.modality);
    ima.g4.table_position = block.f32(Location_At);
    Set_Contrast(ima, block, block.i16(Contrast_Mode_At), IV_Agent_At, Oral_Agent_At);
    ima.scan_type |= Plane_Of(block.i16(Plane_At));
    Add_Scout_Plane(ima, block.i16(Scout_Type_At));
    genesis::Dump_Image(context, block, ima);

    const int x = ima.x != 0 ? ima.x : block.i16(Matrix_X_At);
    const int y = ima.y != 0 ? ima.y : block.i16(Matrix_Y_At);
    if (!Image_Set_Size(context, ima, x, y)) return false;
    Set_Geometry(ima, block, Geometry);
    return true;
}

/// The CT fields that 5B has too.
void Decode_CT(Window_Handle context, const Bytes& block, Image_Header& ima) {
    genesis::Dump_Image_CT(context, block);
    ima.g4.table_height = block.f32(image::Table_Height_At);
    Set_Generator_And_Tilt(ima.g4, block, image::Generator_At);
}

void Decode_MR(Window_Handle context, const Bytes& block, Image_Header& ima) {
    genesis::Dump_Image_MR(context, block);
    Set_MR_Times(ima.g4.mr.write(), block, image::Times_At);
    ima.g4.mr.write().echo_train_length = block.u16(image::Echoes_At);
    ima.g4.mr.write().echo_number = block.u16(image::Echo_Number_At);
}

void GE_SIGNA_5_Header_Image_CT(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Decode_CT(context, block, ima);
    ima.g4.scan_diameter = block.f32(image::Scan_Diameter_At);
    if (const int code = block.u16(image::Rotation_At); code <= To_Number(Rotation_Direction::Counter_Clockwise)) {
        ima.g4.rotation_direction = static_cast<Rotation_Direction>(code);
    }
}

void GE_SIGNA_5_Header_Image_MR(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Decode_MR(context, block, ima);
}

void GE_SIGNA_5B_Header_Image_CT(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Decode_CT(context, Without_Padding(block, CT_Part_5B), ima);
}

void GE_SIGNA_5B_Header_Image_MR(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Decode_MR(context, Without_Padding(block, MR_Part_5B), ima);
}

}  // namespace

void GE_SIGNA_5_Header_Suite(Window_Handle context, const Bytes& block, Image_Header&) {
    Trace_Entry(context, Level::Trace_4);
    genesis::Dump_Suite(context, block);
}

void GE_SIGNA_5_Header_Exam(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Set_Exam(block, ima);
    genesis::Dump_Exam(context, block, ima, Pelm_Date_Time_To_Str(ima.g1.study_date, ima.g1.study_time));
}

void GE_SIGNA_5_Header_Serie(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Decode_Serie(context, block, ima);
    if (ima.modality == Modality::CT) ima.scan_type |= CT_Scan_Type_Of(block.i16(serie::Scan_Type_At));
    if (const Scan_Type* bits = Row_Of(serie::Type_Bits, block.u16(serie::Type_At))) ima.scan_type |= *bits;
}

bool GE_SIGNA_5_Header_Image(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    if (!Decode_Image(context, block, ima)) return false;
    (ima.modality == Modality::CT ? GE_SIGNA_5_Header_Image_CT : GE_SIGNA_5_Header_Image_MR)(context, block, ima);
    return true;
}

void GE_SIGNA_5B_Header_Exam(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const Bytes fields = Without_Padding(block, Exam_5B);
    Set_Exam(fields, ima);
    genesis::Dump_Exam(context, fields, ima, Time_Stamp_Text(fields.i32(exam::Date_At)));
}

void GE_SIGNA_5B_Header_Serie(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const Bytes fields = Without_Padding(block, Serie_5B);
    Decode_Serie(context, fields, ima);
    if (const int code = fields.u16(serie::Scan_Type_At); code <= serie::Last_Scan_Type) Replace_Scan_Type(ima, code);
}

bool GE_SIGNA_5B_Header_Image(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    ima.scan_type = Scan_Type::None;  // here the plane replaces what the series said
    if (!Decode_Image(context, Without_Padding(block, Image_5B), ima)) return false;
    (ima.modality == Modality::CT ? GE_SIGNA_5B_Header_Image_CT : GE_SIGNA_5B_Header_Image_MR)(context, block, ima);
    return true;
}

}  // namespace pelm
