#include "formats/other/analyze.h"

#include <algorithm>
#include <cmath>

#include "formats/common/companion.h"
#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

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

struct Datatype {
    int code;
    uint16_t bits;
    bool is_signed = false;
    uint8_t samples = 1;
    Pixel_Kind kind = Pixel_Kind::Integer;
};
constexpr Datatype Datatypes[] = {
    {1, 8}, {2, 8}, {4, 16, true}, {8, 32, true}, {16, 32, false, 1, Pixel_Kind::Float_IEEE}, {128, 8, false, 3},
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

    const int dimensions = std::clamp(Dim(block, 0), 2, 4);
    const auto size = [&](int axis) { return axis <= dimensions ? Dim(block, axis) : 1; };
    for (int axis = 1; axis <= dimensions; ++axis) ima.g1.spacing[axis - 1] = Pixdim(block, axis);

    return Image_Set_Size(context, ima, size(1), size(2), size(3), size(4)) &&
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
    Set_Name(ima.g3.physician_name, block, Originator_At, 10);
    Set_If_Empty(ima.g3.patient_ID, block.text(Patient_ID_At, 10));
    return true;
}

struct Block {
    int size;
    bool (*parse)(Window_Handle, const Bytes&, Image_Header&);
};
constexpr Block Blocks[] = {
    {Key_Size, Analyze_Read_Header_Key},
    {Dimension_Size, Analyze_Read_Header_Dimension},
    {History_Size, Analyze_Read_Header_History},
};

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

    for (const Block& block : Blocks) {
        const auto bytes = input->Read(block.size, order);
        if (!bytes || !block.parse(context, *bytes, ima)) return false;
    }
    Image_Set_Data_File(ima, Companion_Path(ima, ima.name + ".img"));
    // The datatype states the sign, the header size (read in either order) the byte order.
    ima.image_flags |= Image_Flag::Trusted_Pixels | Image_Flag::Stated_Pixels;
    return true;
}

}  // namespace pelm
