#include "formats/ge/signa_fields.h"

#include <cmath>

#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "formats/common/units.h"
#include "foundation/numbers.h"

namespace pelm::signa {
namespace {

enum Age_Unit { Years, Months, Days, Weeks };
enum Sex { Male = 1, Female };
enum Scout_Type { Vertical = 1, Horizontal };
enum Contrast_Mode { Oral = 1, Intravenous, Both };

constexpr int Agent_Size = 17;

template <class T>
struct Meaning {
    int code;
    T value;
};
constexpr Meaning<Patient_Position> Positions[] = {
    {1, Patient_Position::Supine},
    {2, Patient_Position::Prone},
    {4, Patient_Position::Decubitus_Left},
    {8, Patient_Position::Decubitus_Right},
};
constexpr Meaning<Patient_Entry> Entries[] = {{1, Patient_Entry::Head_First}, {2, Patient_Entry::Feet_First}};
constexpr Meaning<Scan_Type> CT_Scan_Types[] = {
    {1, Scan_Type::Scout}, {2, Scan_Type::Axial}, {3, Scan_Type::Screen_Save}};
constexpr Meaning<Scan_Type> Planes[] = {
    {1, Scan_Type::Scout},    {2, Scan_Type::Axial},    {4, Scan_Type::Sagittal}, {8, Scan_Type::Coronal},
    {16, Scan_Type::Oblique}, {18, Scan_Type::Oblique}, {20, Scan_Type::Oblique}, {24, Scan_Type::Oblique},
};

template <class T, size_t Count>
T Value_Of(const Meaning<T> (&table)[Count], int code) {
    const auto* entry = Find_Row(table, code, &Meaning<T>::code);
    return entry ? entry->value : T{};
}

float Quotient_At(const Bytes& block, int64_t at, double divisor) {
    return static_cast<float>(block.i32(at) / divisor);
}

}  // namespace

Modality Modality_At(const Bytes& block, int64_t at) { return block.matches(at, "CT") ? Modality::CT : Modality::MR; }

float Tesla_At(const Bytes& block, int64_t at) { return Quotient_At(block, at, Gauss_Per_Tesla); }

float Seconds_At(const Bytes& block, int64_t at, Modality modality) {
    return modality == Modality::CT ? block.f32(at) : block.f32(at) / 1e6F;
}

Patient_Position Position_Of(int code) { return Value_Of(Positions, code); }
Patient_Entry Entry_Of(int code) { return Value_Of(Entries, code); }
Scan_Type CT_Scan_Type_Of(int code) { return Value_Of(CT_Scan_Types, code); }
Scan_Type Plane_Of(int code) { return Value_Of(Planes, code); }

void Set_Age_And_Sex(Image_Group_Patient& patient, const Bytes& block, int64_t at) {
    const auto age = Saturate<uint16_t>(block.i16(at));
    switch (block.i16(at + 2)) {
        case Years: patient.age_years = age; break;
        case Months: patient.age_months = age; break;
        case Days: patient.age_days = age; break;
        case Weeks: patient.age_days = Saturate<uint16_t>(7 * age); break;
        default: break;
    }
    const int sex = block.i16(at + 4);
    if (sex == Male) patient.patient_sex = 'M';
    if (sex == Female) patient.patient_sex = 'F';
}

void Replace_Scan_Type(Image_Header& ima, int code) {
    const Scan_Type type = CT_Scan_Type_Of(code);
    if (ima.modality != Modality::CT) {
        ima.scan_type = Scan_Type::None;
    } else if (Has(type, Scan_Type::Scout | Scan_Type::Axial)) {
        ima.scan_type = type;
    }
}

void Add_Scout_Plane(Image_Header& ima, int scout_type) {
    if (!Has(ima.scan_type, Scan_Type::Scout)) return;
    if (scout_type == Vertical) ima.scan_type |= Scan_Type::Sagittal;
    if (scout_type == Horizontal) ima.scan_type |= Scan_Type::Coronal;
}

void Set_Contrast(Image_Header& ima, const Bytes& block, int mode, int64_t IV_at, int64_t oral_at) {
    if (mode == Intravenous || mode == Both) Set_If_Empty(ima.g4.contrast_IV, block.trimmed(IV_at, Agent_Size));
    if (mode == Oral || mode == Both) Set_If_Empty(ima.g4.contrast_oral, block.trimmed(oral_at, Agent_Size));
}

void Set_MR_Times(Image_MR_Info& mr, const Bytes& block, int64_t at) {
    mr.repetition_time = Quotient_At(block, at, 1000);
    mr.inversion_time = Quotient_At(block, at + 4, 1000);
    mr.echo_time = Quotient_At(block, at + 8, 1000);
}

void Set_Generator_And_Tilt(Image_Group_Equipment& equipment, const Bytes& block, int64_t at) {
    equipment.kvp = static_cast<float>(block.i32(at));
    equipment.tube_current = static_cast<float>(block.i32(at + 4));
    equipment.gantry_tilt = block.f32(at + 8);
}

void Set_Geometry(Image_Header& ima, const Bytes& block, const Geometry_Offsets& at) {
    Image_Group_Study& g1 = ima.g1;
    g1.voxel_size.z = block.f32(at.thickness);
    g1.spacing.x = block.f32(at.pixel_size);
    g1.spacing.y = block.f32(at.pixel_size + 4);
    g1.spacing.z = block.f32(at.scan_spacing);
    if (ima.modality != Modality::CT) g1.spacing.z += g1.voxel_size.z;  // MR gives the gap between slices
    g1.image_extent.x = static_cast<float>(ima.x) * g1.spacing.x;
    g1.image_extent.y = static_cast<float>(ima.y) * g1.spacing.y;

    // These headers give the bottom-right corner; the directions are the same as from the bottom-left one.
    const Vect top_left = Vect_At(block, at.corners);
    const Vect top_right = Vect_At(block, at.corners + 12);
    const Vect bottom_right = Vect_At(block, at.corners + 24);
    Place_By_Corners(ima, {top_left, top_right, top_left + (bottom_right - top_right)});
    ima.image_flags |= Image_Flag::Trusted_Pixels;
}

bool Frame_The_Image(const Corners& corners, const Image_Header& ima) {
    constexpr float Tolerance = 0.01F;  // of a side, and of the cosine of their angle
    const Vect along_row = corners.top_right - corners.top_left;
    const Vect down_column = corners.bottom_left - corners.top_left;
    const auto is_side = [](const Vect& side, float extent) {
        return Is_Set(extent) && extent > 0 && std::abs(side.Length() - extent) <= Tolerance * extent;
    };
    if (!is_side(along_row, ima.g1.image_extent.x) || !is_side(down_column, ima.g1.image_extent.y)) return false;
    const float dot = along_row.x * down_column.x + along_row.y * down_column.y + along_row.z * down_column.z;
    return std::abs(dot) <= Tolerance * along_row.Length() * down_column.Length();
}

void Place_By_Corners(Image_Header& ima, const Corners& corners) {
    Image_Group_Study& g1 = ima.g1;
    g1.position = corners.top_left;
    g1.direction_h = (corners.top_right - corners.top_left).Normalize();
    g1.direction_v = (corners.bottom_left - corners.top_left).Normalize();
    g1.orient_code = Orient_Code::Negate_XY;  // the axes point right, anterior and superior
    ima.image_flags |= Image_Flag::Directions_Given;
}

}  // namespace pelm::signa
