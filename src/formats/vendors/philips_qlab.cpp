#include "formats/vendors/philips_qlab.h"

#include <array>

#include "formats/common/dump.h"
#include "formats/common/keywords.h"
#include "foundation/allocate.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr size_t Longest_Line = 259;
constexpr Dump_Style Style{.label_width = 15, .before_value = " = " MARK_BLUE};

constexpr Named_Value<int> Size_Keys[] = {{"dim1", 0}, {"dim2", 1}, {"dim3", 2}, {"dim4", 3}};
constexpr Named_Value<int> Spacing_Keys[] = {{"scale1", 0}, {"scale2", 1}, {"scale3", 2}, {"scale4", 3}};

/// By the first three letters of their names.
constexpr Named_Pixel_Type Data_Types[] = {{"byt", 8}, {"sho", 16, true}, {"flo", 32, false, Pixel_Kind::Float_IEEE}};

/// Columns, rows, slices and time points as the header states them.
using Sizes = std::array<int32_t, 4>;

void Apply_Key(Window_Handle context, const std::string& key, const std::string& value, Image_Header& ima,
               Sizes& sizes) {
    Dump_Value(context, Style, key, "%s", value.c_str());
    if (const auto* size = Find_Keyword(Size_Keys, key)) {
        sizes[size->value] = To_Int(value);
    } else if (const auto* spacing = Find_Keyword(Spacing_Keys, key)) {
        ima.g1.spacing[spacing->value] = To_Float(value);
    } else if (key != "data") {
        Report_Unknown_Keyword(context, key, " QLAB");
    } else if (const auto* type = Find_Keyword(Data_Types, value.substr(0, 3))) {
        Image_Set_Pixel_Type(ima, *type);
    }
}

void Parse_Line(Window_Handle context, const std::string& line, Image_Header& ima, Sizes& sizes) {
    const std::string words = To_Lower(Take_Comment(context, line).words);
    for (const std::string_view word : Split_Words(words, " ,;\t")) {
        const auto pair = Split_Key_Value(word, "=");
        if (!pair) return;
        Apply_Key(context, pair->key, pair->value, ima, sizes);
    }
}

bool QLAB_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    ima.g2.pix_plane = 1;
    Dump_Heading(context, "------ ------ QLAB Header ------ ------");

    Sizes sizes = {ima.x, ima.y, ima.z, ima.t};
    Line_Reader lines(input, {.longest = Longest_Line});
    while (const auto line = lines.Next()) Parse_Line(context, Before_Nul(*line), ima, sizes);
    if (lines.Failed()) return false;

    const auto [x, y, z, t] = sizes;
    if (x == 0 || y == 0 || ima.g2.pix_size == 0) return Report_Error(context, "missing X, Y or TYPE in QLAB header");
    if (z == 0 || t == 0) return Report_Invalid_Resolution(context, x, y, z, t);
    return Image_Set_Size(context, ima, x, y, z, t);
}

/// AVS ends the header with two form feeds, and the voxels follow the second, whatever follows them. A header that ends
/// at one is known by voxels that fill the rest of the file exactly, the first of which may then look like a form feed.
bool Locate_Voxels(Window_Handle context, Input& input, Image_Header& ima) {
    int64_t offset = input.Position();
    const auto volume = Checked_Product({ima.x, ima.y, ima.z, ima.t, ima.g2.pix_store / 8});
    if (input.Left() > 0 && volume != input.Left()) {
        const auto next = input.Read(1);
        if (!next) return false;
        if (next->matches(0, "\f")) {
            ++offset;
        } else if (!input.Seek(offset)) {  // a voxel, no part of the header
            return false;
        }
    }
    return Image_Set_Offset(context, ima, offset);
}

}  // namespace

bool Philips_QLAB_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.modality = Modality::US;
    ima.scan_type = Scan_Type::Axial;
    ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.g1.direction_h = {1, 0, 0};
    ima.g1.direction_v = {0, -1, 0};
    ima.image_flags |= Image_Flag::Directions_Given | Image_Flag::Trusted_Pixels;

    auto input = Image_Open(context, ima);
    return input && QLAB_Read_Header_2(context, *input, ima) && Locate_Voxels(context, *input, ima);
}

namespace {

using enum Format_Code;

constexpr Format_Row Philips_QLAB_Rows[] = {
    {Philips_QLAB, Philips_QLAB_Read_Header},
};

constexpr Signature Philips_QLAB_Signatures[] = {
    {Head::Short, Philips_QLAB, 0, "# AVS field fi"},
};

}  // namespace

constexpr Format_Entry Philips_QLAB_Format = {Philips_QLAB_Rows, Philips_QLAB_Signatures};

}  // namespace pelm
