#include "formats/other/analyze.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cmath>
#include <string_view>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/orientation.h"

namespace pelm {
namespace {

using namespace field;

// The header is three blocks; offsets count from the start of each.
constexpr int Key_Size = 40;

constexpr int Dimension_Size = 108;
constexpr int Dim_At = 0;  // the number of dimensions, then up to seven sizes
constexpr int Datatype_At = 30;
constexpr int Pixdim_At = 36;  // in step with the sizes
constexpr int Vox_Offset_At = 68;
constexpr int Glmax_At = 100;
constexpr int Glmin_At = 104;
constexpr int Most_Dimensions = 7;

constexpr int History_Size = 200;
constexpr int Descrip_At = 0;
constexpr int Orient_At = 104;
constexpr int Originator_At = 105;
constexpr int Patient_ID_At = 135;

// NIfTI-1 keeps this layout, and gives the bytes from the orientation on other meanings.
constexpr int Dim_Info_At = 39;   // in the key block
constexpr int Scl_Slope_At = 72;  // in the dimension block
constexpr int Scl_Inter_At = 76;
constexpr int Qform_Code_At = 104;  // in the history block
constexpr int Sform_Code_At = 106;
constexpr int Quatern_At = 108;  // b, c and d, then the offsets x, y and z
constexpr int Srow_At = 132;     // three rows of four
constexpr int Magic_At = 196;
constexpr std::string_view NIfTI_Pair_Magic{"ni1\0", 4};

struct Datatype {
    int code;
    uint16_t bits;
    bool is_signed = false;
    uint8_t samples = 1;
    Pixel_Kind kind = Pixel_Kind::Integer;
};
constexpr Datatype Datatypes[] = {
    {1, 8},
    {2, 8},
    {4, 16, true},
    {8, 32, true},
    {16, 32, false, 1, Pixel_Kind::Float_IEEE},
    {64, 64, false, 1, Pixel_Kind::Float_IEEE},
    {128, 8, false, 3},
    {256, 8, true},  // this and those below are NIfTI-1's own
    {512, 16},
    {768, 32},
};

struct Orientation {
    const char* name;
    Direction_Code rows;
    Direction_Code columns;
    Scan_Type scan_type;
    Image_Flag flags = Image_Flag::None;
};
constexpr Orientation Orientations[] = {
    {"Transverse", Direction_Code::Plus_X, Direction_Code::Plus_Y, Scan_Type::Axial, Image_Flag::Mirror_Rows},
    {"Coronal", Direction_Code::Plus_X, Direction_Code::Minus_Z, Scan_Type::Coronal, Image_Flag::Mirror_Rows},
    {"Sagittal", Direction_Code::Plus_Y, Direction_Code::Minus_Z, Scan_Type::Sagittal, Image_Flag::Mirror_Rows},
    {"Transverse Flipped", Direction_Code::Plus_X, Direction_Code::Plus_Y, Scan_Type::Axial},
    {"Coronal Flipped", Direction_Code::Plus_X, Direction_Code::Minus_Z, Scan_Type::Coronal},
    {"Sagittal Flipped", Direction_Code::Plus_Y, Direction_Code::Minus_Z, Scan_Type::Sagittal},
};

constexpr Dump_Style Style{.label_width = -22, .before_label = "", .before_value = MARK_BLACK "  "};
constexpr Dump_Field Key_Fields[] = {
    {0, I32, "header size:"},
    {4, Text(10), "data type:", "%10.10s"},
    {14, Text(18), "db name:", "%18.18s"},
    {32, I32, "extents:"},
    {36, I16, "session error:"},
};
constexpr Dump_Field Type_Fields[] = {
    {Datatype_At, I16, "data type:"},
    {32, I16, "bits per pixel:"},
};
constexpr Dump_Field Value_Fields[] = {
    {Vox_Offset_At, F32, "Voxel offset:", "%.0f"}, {84, F32, "calibrated max:", "%.2f"},
    {88, F32, "calibrated min:", "%.2f"},          {Glmax_At, I32, "max pixel value:"},
    {Glmin_At, I32, "min pixel value:"},
};
constexpr Dump_Field History_Fields[] = {
    {Descrip_At, Text(80), "description:"}, {80, Text(24), "aux file:"},  {Originator_At, Text(10), "originator:"},
    {115, Text(10), "genrated:"},           {125, Text(10), "scan num:"}, {Patient_ID_At, Text(10), "patient id:"},
    {145, Text(10), "exp date:"},           {155, Text(10), "exp time:"},
};

constexpr Dump_Field NIfTI_Fields[] = {
    {Qform_Code_At, I16, "qform code:"},
    {Sform_Code_At, I16, "sform code:"},
    {Quatern_At, F32, "quaternion b, c, d:", "%g %g %g"},
    {Quatern_At + 12, F32, "quaternion offset:", "%g %g %g"},
    {Srow_At, F32, "sform row x:", "%g %g %g %g"},
    {Srow_At + 16, F32, "sform row y:", "%g %g %g %g"},
    {Srow_At + 32, F32, "sform row z:", "%g %g %g %g"},
    {180, Text(16), "intent name:"},
};

int Dim(const Bytes& block, int index) { return block.i16(Dim_At + 2 * index); }
float Pixdim(const Bytes& block, int index) { return block.f32(Pixdim_At + 4 * index); }

void Dump_Dimensions(Window_Handle context, const Bytes& block) {
    if (!Dump_Wanted()) return;
    const int count = std::min(Dim(block, 0), Most_Dimensions);
    Dump_Value(context, Style, "number of dimensions:", "%d", Dim(block, 0));
    for (int i = 1; i <= count; ++i) {
        Dump_Value(context, Style, String_Format("image dim[%d]:", i), "%d", Dim(block, i));
    }
    Dump_Table(context, block, Type_Fields, Style);
    for (int i = 1; i <= count; ++i) {
        Dump_Value(context, Style, String_Format("pix dim[%d]:", i), "%.2f", Pixdim(block, i));
    }
    Dump_Table(context, block, Value_Fields, Style);
}

bool Set_Datatype(Window_Handle context, int code, Image_Header& ima) {
    const auto* type = Find_Row(Datatypes, code, &Datatype::code);
    if (!type) {
        return Report_Error(context, "Unsupported pixel data type! (val=" MARK_BLUE "%d" MARK_BLACK ")", code);
    }
    ima.g2.pix_size = type->bits;
    ima.g2.pix_signed = type->is_signed;
    ima.g2.pix_plane = type->samples;
    ima.g2.pix_kind = type->kind;
    if (type->bits == 64) ima.g2.pix_type = Pixel_Type::Double;
    if (type->bits == 8) ima.g2.pix_swap = Byte_Order::Little;  // or RGB would be taken for BGR
    return true;
}

/// A negative offset is a gap before every frame.
bool Set_Voxel_Offset(Window_Handle context, float offset, Image_Header& ima) {
    const auto magnitude = Narrow<int32_t>(std::abs(offset));
    if (!magnitude) return Report_Error(context, "Invalid voxel offset! (val=" MARK_BLUE "%g" MARK_BLACK ")", offset);
    if (offset < 0) {
        ima.frame_gap = *magnitude;
    } else {
        ima.raw_offset = ima.ima_offset = *magnitude;
    }
    return true;
}

bool Analyze_Read_Header_Key(Window_Handle context, const Bytes& block, Image_Header&) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Heading(context, "------ ------ Analyze Header ------ ------");
    Dump_Table(context, block, Key_Fields, Style);
    return true;
}

bool Analyze_Read_Header_Dimension(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    Dump_Dimensions(context, block);

    ima.g2.image_min_stored = block.i32(Glmin_At);
    ima.g2.image_max_stored = block.i32(Glmax_At);

    const int dimensions = std::clamp(Dim(block, 0), 2, Most_Dimensions);
    const auto size = [&](int axis) { return axis <= dimensions ? Dim(block, axis) : 1; };
    // The axes past the fourth (components, echoes, ...) vary slowest: with the fourth they make the volumes, shown
    // one after another in file order. Their step is then no time.
    int64_t volumes = size(4);
    bool more_than_time = false;
    for (int axis = 5; axis <= dimensions; ++axis) {
        const int extent = size(axis);
        if (extent > 1) volumes *= extent;
        if (extent < 0) volumes = extent;  // refused below
        more_than_time |= extent > 1;
    }
    for (int axis = 1; axis <= std::min(dimensions, 4); ++axis) {
        const float spacing = Pixdim(block, axis);
        if (axis == 4 && more_than_time) continue;
        // A spacing of zero is none, which matters only along an axis of several samples.
        if (std::isfinite(spacing) && spacing != 0) {
            ima.g1.spacing[axis - 1] = spacing;
        } else if (axis < 4 && (size(axis) > 1 || !std::isfinite(spacing))) {
            Report_Warning(context, "Analyze pixel dimension %d of %g: ignored", axis, spacing);
        }
    }
    if (more_than_time && volumes > UINT16_MAX) {
        return Report_Error(context, "%d-D image of %" PRId64 " volumes: no more than %d can be shown", dimensions,
                            volumes, UINT16_MAX);
    }
    if (more_than_time) {
        Report_Warning(context, "%d-D image: its %" PRId64 " volumes are shown one after another, in file order",
                       dimensions, volumes);
    }

    return Image_Set_Size(context, ima, size(1), size(2), size(3), volumes) &&
           Set_Datatype(context, block.i16(Datatype_At), ima) &&
           Set_Voxel_Offset(context, block.f32(Vox_Offset_At), ima);
}

bool Analyze_Read_Header_History(Window_Handle context, const Bytes& block, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);

    int orient = block.u8(Orient_At);
    if (Is_Digit(static_cast<char>(orient))) orient -= '0';  // some writers store the code as a character
    const Orientation* orientation = Row_Of(Orientations, orient);

    Dump_Value(context, Style, "orientation:", "%s", orientation ? orientation->name : "?");
    Dump_Table(context, block, History_Fields, Style);

    if (orientation) {
        ima.g1.slice_org_horiz = orientation->rows;
        ima.g1.slice_org_vert = orientation->columns;
        ima.scan_type = orientation->scan_type;
        ima.image_flags |= orientation->flags;
    }
    Set_If_Empty(ima.g1.study_comment, block.text(Descrip_At, 80));
    Set_Name(ima.g3.write().physician_name, block, Originator_At, 10);
    Set_If_Empty(ima.g3.write().patient_ID, block.text(Patient_ID_At, 10));
    return true;
}

/// Voxel (i, j, k) to the scanner's right-anterior-superior millimetres: the columns of i, j and k, then the origin.
using Affine = std::array<std::array<double, 3>, 4>;

/// From the quaternion: a rotation, the pixel sizes, and a qfac of -1 for a left-handed k.
Affine Qform_Affine(const Bytes& dimension, const Bytes& history) {
    double b = history.f32(Quatern_At), c = history.f32(Quatern_At + 4), d = history.f32(Quatern_At + 8);
    double a = 1 - (b * b + c * c + d * d);
    if (a < 1e-7) {  // rounding has left no room for a: make (b, c, d) the unit vector
        const double length = std::sqrt(b * b + c * c + d * d);
        b /= length, c /= length, d /= length, a = 0;
    } else {
        a = std::sqrt(a);
    }
    const double rotation[3][3] = {
        {a * a + b * b - c * c - d * d, 2 * (b * c - a * d), 2 * (b * d + a * c)},
        {2 * (b * c + a * d), a * a + c * c - b * b - d * d, 2 * (c * d - a * b)},
        {2 * (b * d - a * c), 2 * (c * d + a * b), a * a + d * d - b * b - c * c},
    };
    const double qfac = Pixdim(dimension, 0) < 0 ? -1 : 1;
    const double sizes[3] = {Pixdim(dimension, 1), Pixdim(dimension, 2), qfac * Pixdim(dimension, 3)};
    Affine affine{};
    for (int axis = 0; axis < 3; ++axis) {
        for (int row = 0; row < 3; ++row) affine[axis][row] = rotation[row][axis] * sizes[axis];
        affine[3][axis] = history.f32(Quatern_At + 12 + 4 * axis);
    }
    return affine;
}

Affine Sform_Affine(const Bytes& history) {
    Affine affine{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) affine[column][row] = history.f32(Srow_At + 16 * row + 4 * column);
    }
    return affine;
}

/// Rows are shown from the last stored one, as for Analyze, so the first pixel shown is voxel (0, rows - 1, 0).
bool Place_By_Affine(Window_Handle context, const Affine& affine, Image_Header& ima) {
    const auto lps = [&](int column) {  // the patient's left and back are positive
        return Vect(-affine[column][0], -affine[column][1], affine[column][2]);
    };
    const Vect i = lps(0), j = lps(1), k = lps(2);
    const bool finite = std::ranges::all_of(affine, [](const auto& column) {
        return std::ranges::all_of(column, [](double value) { return std::isfinite(value); });
    });
    const Vect h = i.Normalize(), v = -j.Normalize();
    const Vect n = Vect_Cross(h, v).Normalize();
    if (!finite || Is_Zero(h) || Is_Zero(v) || Is_Zero(n)) {
        Report_Warning(context, "NIfTI-1 transform with no extent along a row or a column: ignored");
        return false;
    }
    Image_Group_Study& g1 = ima.g1;
    g1.direction_h = h;
    g1.direction_v = v;
    g1.spacing.x = i.Length();
    g1.spacing.y = j.Length();
    g1.spacing.z = Vect_Dot({k.x, k.y, k.z}, {n.x, n.y, n.z});  // a k that shears keeps its step along the normal
    g1.position = lps(3) + static_cast<float>(ima.y - 1) * j;
    ima.image_flags |= Image_Flag::Directions_Given | Image_Flag::Mirror_Rows;
    return true;
}

/// Sizes, type and offset are Analyze's; scaling and geometry are NIfTI-1's own.
bool NIfTI_Read_Header(Window_Handle context, const Bytes& key, const Bytes& dimension, const Bytes& history,
                       Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const int dim_info = key.u8(Dim_Info_At);
    Dump_Value(context, Style, "dim info:", "frequency %d, phase %d, slice %d", dim_info & 3, dim_info >> 2 & 3,
               dim_info >> 4 & 3);
    Dump_Value(context, Style, "scale:", "%g x + %g", dimension.f32(Scl_Slope_At), dimension.f32(Scl_Inter_At));
    Dump_Table(context, history, NIfTI_Fields, Style);
    Set_If_Empty(ima.g1.study_comment, history.text(Descrip_At, 80));

    // A slope of 0 means that the values are stored as they are.
    const float slope = dimension.f32(Scl_Slope_At), intercept = dimension.f32(Scl_Inter_At);
    if (std::isfinite(slope) && slope != 0 && std::isfinite(intercept)) {
        ima.g2.slope = slope;
        ima.g2.intercept = intercept;
    }
    // The sform places the voxels in a space of its own choosing, the qform in the scanner's: either says where they
    // are, and the sform wins where both do.
    if (history.i16(Sform_Code_At) > 0 && Place_By_Affine(context, Sform_Affine(history), ima)) return true;
    if (history.i16(Qform_Code_At) > 0 && Place_By_Affine(context, Qform_Affine(dimension, history), ima)) return true;
    // Neither: the voxels lie as in an Analyze file of the default orientation.
    const Orientation& transverse = Orientations[0];
    ima.g1.slice_org_horiz = transverse.rows;
    ima.g1.slice_org_vert = transverse.columns;
    ima.scan_type = transverse.scan_type;
    ima.image_flags |= transverse.flags;
    return true;
}

}  // namespace

bool Analyze_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    if (ima.input_kind != Input_Kind::File) return Report_Error(context, "An Analyze header needs its \".img\" file");
    auto input = Image_Open(context, ima);
    if (!input) return false;

    const Byte_Order order = ima.format == Format_Code::Analyze_Big ? Byte_Order::Big : Byte_Order::Little;
    ima.z = ima.t = 1;
    ima.modality = Modality::OT;
    ima.g2.pix_swap = order;
    Set_If_Empty(ima.g4.manufacturer, "Analyze");

    const auto key = input->Read(Key_Size, order);
    const auto dimension = key ? input->Read(Dimension_Size, order) : std::nullopt;
    const auto history = dimension ? input->Read(History_Size, order) : std::nullopt;
    if (!history || !Analyze_Read_Header_Key(context, *key, ima) ||
        !Analyze_Read_Header_Dimension(context, *dimension, ima)) {
        return false;
    }
    const bool nifti = history->matches(Magic_At, NIfTI_Pair_Magic);
    if (nifti ? !NIfTI_Read_Header(context, *key, *dimension, *history, ima)
              : !Analyze_Read_Header_History(context, *history, ima)) {
        return false;
    }
    Image_Set_Data_File(ima, Companion_Path(ima, ima.name + ".img"));
    // The datatype states the sign, the header size (read in either order) the byte order.
    ima.image_flags |= Image_Flag::Trusted_Pixels | Image_Flag::Stated_Pixels;
    return true;
}

namespace {

using enum Format_Code;

// Knowing the header, in either byte order: its size in its first four bytes, and the key block's mark of a regular
// header, an extent of 16384 in the writers' sense, or NIfTI-1's magic.
constexpr int32_t Header_Size = Key_Size + Dimension_Size + History_Size;
constexpr int64_t Extents_At = 32;                                       // in the key block
constexpr int64_t Regular_At = 38;                                       // "r"
constexpr int64_t Magic_In_File = Key_Size + Dimension_Size + Magic_At;  // past the head that detection reads first
constexpr std::string_view NIfTI_Single_Magic{"n+1\0", 4};

template <Byte_Order Order>
bool Is_Analyze(const Detect_Subject& s) {
    const Bytes head = s.head.with_order(Order);
    const int32_t extents = head.i32(Extents_At);
    return (extents == 0 || Is_Between(extents, 14336, 18432)) && head.i32(0) == s.input.Size();
}

bool Has_NIfTI_Magic(const Detect_Subject& s, std::string_view magic) {
    if (!s.input.Has(Magic_In_File, std::ssize(magic))) return false;
    const auto bytes = s.input.Read_At(Magic_In_File, std::ssize(magic));
    return bytes && bytes->matches(0, magic);
}

/// A NIfTI-1 pair need not mark its header regular, and may carry extensions behind it.
template <Byte_Order Order>
bool Is_NIfTI_Pair(const Detect_Subject& s) {
    return s.head.with_order(Order).i32(0) == Header_Size && Has_NIfTI_Magic(s, NIfTI_Pair_Magic);
}

/// Writers leave the mark of a regular header out too: a header of its own size with 1 to 7 dimensions is one.
template <Byte_Order Order>
bool Is_Unmarked_Analyze(const Detect_Subject& s) {
    const Bytes head = s.head.with_order(Order);
    return head.i32(0) == Header_Size && Is_Analyze<Order>(s) &&
           Is_Between(head.i16(Key_Size + Dim_At), 1, Most_Dimensions);
}

bool Is_NIfTI_Single(const Detect_Subject& s) {
    const bool sized = s.head.i32(0) == Header_Size || s.head.with_order(Byte_Order::Big).i32(0) == Header_Size;
    return sized && Has_NIfTI_Magic(s, NIfTI_Single_Magic);
}

void Refuse_NIfTI_Single(Window_Handle context) {
    Report_Error(context,
                 "This is a single-file NIfTI-1 image (.nii), which cannot be read: save it as a NIfTI-1 pair "
                 "(.hdr and .img) and open the .hdr file");
}

constexpr Format_Row Analyze_Rows[] = {
    {Analyze_Big, Analyze_Read_Header},
    {Analyze_Little, Analyze_Read_Header},
};

constexpr Signature Analyze_Signatures[] = {
    {Head::Short, Analyze_Big, 0, "", Is_NIfTI_Pair<Byte_Order::Big>, Header_Size},
    {Head::Short, Analyze_Little, 0, "", Is_NIfTI_Pair<Byte_Order::Little>, Header_Size},
    {Head::Short, None, 0, "", Is_NIfTI_Single, Header_Size, Refuse_NIfTI_Single},
    {Head::Short, Analyze_Big, Regular_At, "r", Is_Analyze<Byte_Order::Big>},
    {Head::Short, Analyze_Little, Regular_At, "r", Is_Analyze<Byte_Order::Little>},
    {Head::Short, Analyze_Big, 0, "", Is_Unmarked_Analyze<Byte_Order::Big>, Header_Size},
    {Head::Short, Analyze_Little, 0, "", Is_Unmarked_Analyze<Byte_Order::Little>, Header_Size},
};

}  // namespace

constexpr Format_Entry Analyze_Format = {Analyze_Rows, Analyze_Signatures};

}  // namespace pelm
