#include "image/orientation.h"

#include <cmath>

#include "foundation/message.h"

namespace pelm {
namespace {

using enum Direction_Code;

/// A normal with a component above this lies along that axis: for guessing directions, and for naming a scan type.
constexpr float Near_Axis = 0.8F;
constexpr float On_Axis = 0.9F;

/// Writers round direction cosines to a few decimals; only a larger error is one of the header.
constexpr float Unit_Tolerance = 1e-3F;

/// No coordinate in millimetres comes near it; one that does was computed from an unset value.
constexpr float Beyond_Any_Length = Unset / 10;

/// How scanners show a patient who lies in a given way.
struct Posture {
    Direction_Codes axial_head_first;
    Direction_Codes axial_other;
    Direction_Code coronal_rows_head_first;
    Direction_Code coronal_rows_other;
    Direction_Code sagittal_columns;
};

constexpr Posture Posture_Of(Patient_Position position) {
    switch (position) {
        case Patient_Position::Prone: return {{Minus_X, Minus_Y}, {Plus_X, Minus_Y}, Plus_X, Plus_X, Minus_Y};
        case Patient_Position::Decubitus_Left: return {{Plus_Y, Minus_X}, {Minus_Y, Minus_X}, Minus_Y, Plus_Y, Plus_X};
        case Patient_Position::Decubitus_Right: return {{Minus_Y, Plus_X}, {Plus_Y, Plus_X}, Plus_Y, Minus_Y, Minus_X};
        default: return {{Plus_X, Plus_Y}, {Minus_X, Plus_Y}, Minus_X, Minus_X, Minus_Y};
    }
}

void Set_Keeping_T(Vect& target, const Vect& source) { target = {source.x, source.y, source.z, target.t}; }

void Set_Direction(Vect& direction, Direction_Code code) {
    constexpr Vect Axes[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const int number = To_Number(code) & 0xF;
    if (number >= To_Number(Minus_X) && number <= To_Number(Plus_Z)) Set_Keeping_T(direction, Axes[number - 1]);
}

Matrix Turn_About(const Vect& axis, float degrees) {
    Matrix turn;
    turn.Rotate(degrees * Radians_Per_Degree, {axis.x, axis.y, axis.z}, Matrix_Mode::After);
    return turn;
}

/// The vectors that `Image_Orientation` fills.
struct Directions {
    Window_Handle context;
    const Image_Header& ima;
    Vect& h;
    Vect& v;
    Vect& n;

    void Set(Direction_Codes codes) {
        Set_Direction(h, codes.horizontal);
        Set_Direction(v, codes.vertical);
    }

    void Cross() {
        if (ima.g1.direction_n.t == 0) Set_Keeping_T(n, Vect_Cross(h, v));
    }

    void Trace() const {
        Error_Fct(context, Level::Trace_4, "--> H: %.2f %.2f %.2f ", h.x, h.y, h.z);
        Error_Fct(context, Level::Trace_4, "--> V: %.2f %.2f %.2f ", v.x, v.y, v.z);
    }

    void Finish() {
        Cross();
        if (ima.g4.gantry_tilt != 0) {
            const Matrix tilt = Turn_About(h, -ima.g4.gantry_tilt);
            for (Vect* direction : {&h, &v, &n}) *direction *= tilt;
        }
        Trace();
    }
};

/// Sets the directions of the plane that the scan type or the record's normal names, if there is one.
bool Set_From_Plane(const Image_Header& ima, Directions& directions) {
    const Posture posture = Posture_Of(ima.g3->patient_position);
    const bool head_first = ima.g3->patient_entry == Patient_Entry::Head_First;
    const Vect normal = ima.g1.direction_n;
    const Scan_Type type = ima.scan_type;

    if (Has(type, Scan_Type::Coronal) || std::abs(normal.y) > Near_Axis) {
        directions.Set({head_first ? posture.coronal_rows_head_first : posture.coronal_rows_other, Minus_Z});
        directions.Trace();
    } else if (Has(type, Scan_Type::Sagittal) || type == Scan_Type::Scout || std::abs(normal.x) > Near_Axis) {
        directions.Set({head_first ? Plus_Z : Minus_Z, posture.sagittal_columns});
        directions.Trace();
    } else if (Has(type, Scan_Type::Axial) || std::abs(normal.z) > Near_Axis) {
        const bool as_head_first = head_first || Has(ima.image_flags, Image_Flag::Head_First_Axial);
        directions.Set(as_head_first ? posture.axial_head_first : posture.axial_other);
    } else {
        return false;
    }
    return true;
}

void Apply_Sign_Conventions(Image_Header& ima) {
    auto& g1 = ima.g1;
    const bool placed = Is_Set(g1.position);
    const auto negate_if = [&g1, placed](bool wanted, float Vect::*component) {
        if (!wanted) return;
        for (Vect* v : {&g1.direction_h, &g1.direction_v}) v->*component = -(v->*component);
        if (placed) g1.position.*component = -(g1.position.*component);
    };
    const Orient_Code signs = g1.orient_code & Orient_Code::Sign_Mask;
    const bool xy = signs == Orient_Code::Negate_XY;
    const bool yz = signs == Orient_Code::Negate_YZ;
    negate_if(xy != Has(ima.image_flags, Image_Flag::Negate_X), &Vect::x);
    negate_if((xy || yz) != Has(ima.image_flags, Image_Flag::Negate_Y), &Vect::y);
    negate_if(yz != Has(ima.image_flags, Image_Flag::Negate_Z), &Vect::z);
}

void Move_To_First_Pixel(Window_Handle context, Image_Header& ima) {
    auto& g1 = ima.g1;
    const auto trace = [&](const char* origin, const char* when) {
        Error_Fct(context, Level::Trace_3, "%s %s: %f %f %f", origin, when, g1.position.x, g1.position.y,
                  g1.position.z);
    };
    const auto move = [&](Image_Flag flag, const char* origin, float pixels, float spacing, const Vect& direction) {
        if (!Has(ima.image_flags, flag) || !Is_Set(spacing)) return;
        trace(origin, "from");
        const Vect offset = pixels * spacing * direction;
        const bool placed = Is_Set(g1.position);
        if (placed) g1.position -= offset;
        for (Vect& position : g1.org_vect) {
            if (Is_Set(position)) position -= offset;
        }
        // The bottom row is that of the last slice. Per-image positions each name their own slice.
        if (placed && flag == Image_Flag::SLICE_ORG_BOT && Is_Set(g1.spacing.z)) {
            g1.position -= static_cast<float>(ima.z - 1) * g1.spacing.z * g1.direction_n;
        }
        trace(origin, "to  ");
    };
    const auto last = [](int size) { return static_cast<float>(size - 1); };

    move(Image_Flag::SLICE_ORG_CENTER_HORIZ, "SLICE_ORG_CENTER_HORIZ", Image_Centre_Offset(ima.x), g1.spacing.x,
         g1.direction_h);
    move(Image_Flag::SLICE_ORG_CENTER_VERT, "SLICE_ORG_CENTER_VERT", Image_Centre_Offset(ima.y), g1.spacing.y,
         g1.direction_v);
    move(Image_Flag::SLICE_ORG_BOT, "SLICE_ORG_BOT", last(ima.y), g1.spacing.y, g1.direction_v);
    move(Image_Flag::SLICE_ORG_RIGHT, "SLICE_ORG_RIGHT", last(ima.x), g1.spacing.x, g1.direction_h);
}

Scan_Type Scan_Type_From_Normal(Modality modality, const Vect& normal) {
    if (modality != Modality::CT && modality != Modality::MR) return Scan_Type::None;
    // A CT scanner makes upright images only as scout views.
    const Scan_Type upright = modality == Modality::CT ? Scan_Type::Scout : Scan_Type::None;
    if (std::abs(normal.z) > On_Axis) return Scan_Type::Axial;
    if (std::abs(normal.y) > On_Axis) return Scan_Type::Coronal | upright;
    if (std::abs(normal.x) > On_Axis) return Scan_Type::Sagittal | upright;
    return Scan_Type::Oblique;
}

}  // namespace

Orientation_Source Image_Orientation(Window_Handle context, Image_Header& ima, Vect& h, Vect& v, Vect& n) {
    Trace_Entry(context, Level::Trace_4);
    Directions directions{context, ima, h, v, n};
    if (!Is_Zero(h) && !Is_Zero(v)) {
        if (Is_Zero(n)) directions.Cross();
        return Orientation_Source::Given;
    }

    auto& g1 = ima.g1;
    const bool coded = g1.slice_org_horiz != None && g1.slice_org_vert != None;
    if (coded) directions.Set({g1.slice_org_horiz, g1.slice_org_vert});
    const bool derived = !coded && Set_From_Plane(ima, directions);
    if (coded || derived) {
        g1.orient_code = Orient_Code::None;
    } else {
        directions.Set(Orientation_Default_Codes);
    }
    directions.Finish();
    return coded ? Orientation_Source::Given : derived ? Orientation_Source::Derived : Orientation_Source::Defaulted;
}

void Image_Settle_Geometry(Window_Handle context, Image_Header& ima) {
    auto& g1 = ima.g1;
    bool dropped = false;
    const auto settle = [&dropped](Vect& position) {
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
            dropped = true;
            Set_Keeping_T(position, Unset_Position);
            return;
        }
        const auto stated = [](float c) { return std::abs(c) < Beyond_Any_Length; };
        if (!stated(position.x) && !stated(position.y) && !stated(position.z)) {
            Set_Keeping_T(position, Unset_Position);
            return;
        }
        for (float Vect::*c : {&Vect::x, &Vect::y, &Vect::z}) {
            if (!stated(position.*c)) position.*c = 0;
        }
    };
    settle(g1.position);
    for (Vect& position : g1.org_vect) settle(position);
    if (dropped) Report_Warning(context, "The image position is not a finite number: it is ignored");

    constexpr const char* Axes[] = {"column", "row", "slice"};
    for (int axis = 0; axis < 3; ++axis) {
        float& spacing = g1.spacing[axis];
        if (!Is_Set(spacing) || (std::isfinite(spacing) && spacing != 0)) continue;
        Report_Warning(context, "The %s spacing is %s: it is ignored", Axes[axis], spacing == 0 ? "0" : "not finite");
        spacing = Unset;
    }
}

void Image_Normalise_Directions(Window_Handle context, Image_Header& ima) {
    Vect& h = ima.g1.direction_h;
    Vect& v = ima.g1.direction_v;
    if (Is_Zero(h) || Is_Zero(v)) return;
    const float h_length = h.Length(), v_length = v.Length();
    const bool finite = std::isfinite(h_length) && std::isfinite(v_length);
    if (finite && h_length > Unit_Tolerance && v_length > Unit_Tolerance &&
        Vect_Cross(h * (1 / h_length), v * (1 / v_length)).Length() > Unit_Tolerance) {
        if (std::abs(h_length - 1) <= Unit_Tolerance && std::abs(v_length - 1) <= Unit_Tolerance) return;
        Report_Warning(context, "The row and column directions are not of unit length: they are normalised");
        Set_Keeping_T(h, h * (1 / h_length));
        Set_Keeping_T(v, v * (1 / v_length));
        return;
    }
    Report_Warning(context, "The row and column directions span no plane: they are ignored");
    Set_Keeping_T(h, {});
    Set_Keeping_T(v, {});
    Set_Keeping_T(ima.g1.direction_n, {});
    ima.image_flags &= ~Image_Flag::Directions_Given;
}

void Image_Header_Orient(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto& g1 = ima.g1;
    Apply_Sign_Conventions(ima);
    Set_Keeping_T(g1.direction_n, Vect_Cross(g1.direction_h, g1.direction_v));
    // The slices of a tilted gantry still advance along the table.
    if (ima.g4.gantry_tilt != 0) g1.direction_n *= Turn_About(g1.direction_h, ima.g4.gantry_tilt);

    Move_To_First_Pixel(context, ima);
    Image_Build_Orient_Matrix(g1);
    if (Is_Set(g1.position)) g1.position_d = Image_Position_Along_Normal(g1.position, g1.direction_n);
    if (ima.scan_type == Scan_Type::None && !Has(ima.image_flags, Image_Flag::Orientation_Defaulted)) {
        ima.scan_type = Scan_Type_From_Normal(ima.modality, g1.direction_n);
    }
}

void Image_Build_Orient_Matrix(Image_Group_Study& g1) {
    const Vect& spacing = g1.spacing;
    Vect scale(1);
    if (Is_Set(spacing.x) && Is_Set(spacing.y)) scale = {spacing.x, spacing.y, Is_Set(spacing.z) ? spacing.z : 1};

    Matrix matrix;
    const Vect rows[] = {g1.direction_h * scale.x, g1.direction_v * scale.y, g1.direction_n * scale.z};
    for (int row = 0; row < 3; ++row) matrix[row] = {rows[row].x, rows[row].y, rows[row].z, 0};
    const Vect& at = g1.position;
    if (Is_Set(at)) matrix.Translate(at.x, at.y, at.z, Matrix_Mode::After);

    g1.orient_matrix = matrix;
    g1.orient_matrix_inv = matrix.Inverse();
}

float Image_Position_Along_Normal(const Vect& position, const Vect& normal) {
    const auto along_normal = [&normal](const Vect& v) { return v.x * normal.x + v.y * normal.y + v.z * normal.z; };
    const float length_squared = along_normal(normal);
    return length_squared == 0 ? 0 : along_normal(position) / length_squared;
}

}  // namespace pelm
