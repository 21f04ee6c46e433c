#include "formats/siemens_toshiba/siemens_common.h"

#include <algorithm>
#include <cmath>

#include "formats/common/fields.h"
#include "formats/common/tables.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "image/format_entry.h"

namespace pelm::siemens {

void Start_Record(Image_Header& ima, Modality modality) {
    ima.z = ima.t = 1;
    ima.modality = modality;
    Set_If_Empty(ima.g4.manufacturer, "SIEMENS");
}

void Set_CT_Pixels(Image_Header& ima) {
    Image_Set_Bits(ima, 16, 12, false);
    ima.g2.pix_plane = 1;
    ima.g2.intercept = CT_Intercept;
    ima.g2.slope = 1;
}

void Set_Posture(Image_Header& ima, int code) {
    using enum Patient_Position;
    constexpr Patient_Position Postures[] = {Supine, Prone, Decubitus_Right, Decubitus_Left};
    Set_From_Code(ima.g3.patient_position, Postures, code - 1);
}

void Set_Bits_From_Depth(Image_Header& ima, int depth) {
    if (depth < 0) return;
    const auto stored = Saturate<uint16_t>(std::log2(depth + 2) + 0.0001);
    Image_Set_Bits(ima, ima.g2.pix_store, stored, ima.g2.pix_signed);  // a higher high bit would shift the values
}

void Set_Edge_Letters(Image_Header& ima, char right, char top) {
    if (right == 'R') ima.g1.slice_org_horiz = Direction_Code::From_Left;
    if (top == 'R') ima.g1.slice_org_vert = Direction_Code::From_Right;
    if (Has_Edges(ima)) ima.image_flags |= Image_Flag::Direction_H_Given;
}

bool Has_Edges(const Image_Header& ima) {
    return ima.g1.slice_org_horiz != Direction_Code::None && ima.g1.slice_org_vert != Direction_Code::None;
}

Scan_Type Scan_Type_From_Edges(const Image_Header& ima) {
    using enum Direction_Code;
    const auto at_an_edge = [&](Direction_Code side) {
        return ima.g1.slice_org_horiz == side || ima.g1.slice_org_vert == side;
    };
    if (!Has_Edges(ima) || !(at_an_edge(From_Head) || at_an_edge(From_Feet))) return Scan_Type::Axial;
    const bool from_the_side = at_an_edge(From_Anterior) || at_an_edge(From_Posterior);
    return Scan_Type::Scout | (from_the_side ? Scan_Type::Sagittal : Scan_Type::Coronal);
}

void Dump_Code(Window_Handle context, const Dump_Style& style, const char* label, int code, const char* name) {
    Dump_Value(context, style, label, "%d (%s)", code, name);
}

void Dump_Box_Top(Window_Handle context, std::string_view title) {
    constexpr size_t Room = 29;
    Error_Fct(context, Header_Dump_Level, MARK_BLACK "+------------ " MARK_BOLD "%s " MARK_NORMAL "%s+",
              std::string(title).c_str(), std::string(Room - std::min(title.size() + 1, Room), '-').c_str());
}

void Dump_Box_Line(Window_Handle context, const std::string& text) {
    Error_Fct(context, Header_Dump_Level, MARK_BLACK "|" MARK_BLUE " %40.40s " MARK_BLACK "|", text.c_str());
}

void Dump_Box_Bottom(Window_Handle context) {
    Error_Fct(context, Header_Dump_Level, MARK_BLACK "+%s+", std::string(Screen_Width + 2, '-').c_str());
}

void Dump_Screen(Window_Handle context, std::string_view title, const Bytes& screen, int lines) {
    if (!Dump_Wanted()) return;
    Dump_Box_Top(context, title);
    for (int line = 0; line < lines; ++line) Dump_Box_Line(context, screen.text(line * Screen_Width, Screen_Width));
    Dump_Box_Bottom(context);
}

bool Refuse_Compressed_Native(Window_Handle context, Image_Header& ima) {
    return Refuse_Compressed(context, ima, "SIEMENS NATIVE");
}

}  // namespace pelm::siemens
