#include "formats/other/shimadzu_mr.h"

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "formats/common/geometry.h"
#include "foundation/format.h"
#include "image/orientation.h"

namespace pelm {
namespace {

using namespace field;

constexpr int Header_Size = 1544;
constexpr int Sex_At = 0x24;
constexpr int Hospital_At = 0x3E;
constexpr int Date_At = 0x50;
constexpr int Time_At = 0x58;
constexpr int Left_Label_At = 0x98;
constexpr int Bottom_Label_At = 0x9E;
constexpr int Plane_At = 0xA4;
constexpr int Images_At = 0x104;
constexpr int Columns_At = 0x10A;
constexpr int Rows_At = 0x10C;

constexpr int Entries_At = 2048;
constexpr int Entry_Size = 256;
constexpr int Blocks_At = 0;    // what the image takes, less `Extra_Blocks`
constexpr int Position_At = 8;  // along the normal, in tenths of a millimetre
constexpr int Entry_Text_At = 52;

constexpr int Block_Size = 512;
constexpr int Extra_Blocks = 8;
constexpr int Page_Size = 4096;  // the pixels start on the first page after the entries

/// The side of the patient that a label names, and the direction that follows when it stands at that edge.
struct Side {
    std::string_view prefix;
    Direction_Code at_left;
    Direction_Code at_bottom;
};
using enum Direction_Code;
constexpr Side Sides[] = {
    {"RIG", Plus_X, Minus_X}, {"LEF", Minus_X, Plus_X}, {"HEA", Minus_Z, Plus_Z},
    {"FEE", Plus_Z, Minus_Z}, {"ANT", Plus_Y, Minus_Y}, {"POS", Minus_Y, Plus_Y},
};

constexpr std::pair<std::string_view, Scan_Type> Planes[] = {
    {"TRN", Scan_Type::Axial}, {"COR", Scan_Type::Coronal}, {"SAG", Scan_Type::Sagittal}};

std::optional<std::string> Padded_Text(const Bytes& header, const Dump_Field& field) {
    return String_Format("%-*s", field.type.size, header.text(field.offset, field.type.size).c_str());
}

constexpr Dump_Field Padded(int offset, int width, const char* label) {
    return {.offset = offset, .type = Text(width), .label = label, .to_text = Padded_Text};
}

constexpr Dump_Style Style{.label_width = -23, .before_label = MARK_BLACK " "};
// clang-format off
constexpr Dump_Field Fields[] = {
    Padded(0x00, 8, "Study ID:"),
    Padded(0x08, 28, "Study descr:"),
    Padded(Sex_At, 1, "Patient sex:"),
    Padded(0x26, 2, "Patient age:"),
    Padded(0x2A, 20, "str 02A:"),
    Padded(Hospital_At, 18, "Hospital:"),
    Padded(Date_At, 8, "Scan date:"),
    Padded(Time_At, 8, "Scan time:"),
    Padded(0x70, 8, "TR:"),
    Padded(0x78, 8, "TE:"),
    Padded(0x80, 8, "TI:"),
    {Columns_At, I16, "x:"},
    {Rows_At, I16, "y:"},
    {Images_At, I16, "z:"},
    Padded(0x86, 4, "str 086:"),
    Padded(0x8C, 4, "str 08C:"),
    Padded(0x90, 8, "str 090:"),
    Padded(Left_Label_At, 6, "Label Left:"),
    Padded(Bottom_Label_At, 6, "Label Bot:"),
    Padded(Plane_At, 6, "Acquis:"),
    Padded(0xAA, 6, "str 0AA:"),
    Padded(0xB0, 6, "str 0B0:"),
    Padded(0xB6, 6, "str 0B6:"),
    Padded(0xBE, 6, "str 0BE:"),
    Padded(0xC4, 8, "str 0C4:"),
    Padded(0xCC, 8, "str 0CC:"),
    Padded(0xD4, 16, "str 0D4:"),
    Padded(0xE4, 8, "str 0E4:"),
    Padded(0xEC, 16, "str 0EC:"),
    Padded(0x154, 8, "str 154:"),
    Padded(0x160, 8, "str 160:"),
    Padded(0x1D0, 8, "str 1D0:"),
};
// clang-format on

void Set_Orientation(Window_Handle context, const Bytes& header, Image_Header& ima) {
    Image_Group_Study& g1 = ima.g1;
    for (const Side& side : Sides) {
        if (header.matches(Left_Label_At, side.prefix)) g1.slice_org_horiz = side.at_left;
        if (header.matches(Bottom_Label_At, side.prefix)) g1.slice_org_vert = side.at_bottom;
    }
    for (const auto& [prefix, scan_type] : Planes) {
        if (header.matches(Plane_At, prefix)) ima.scan_type = scan_type;
    }
    g1.direction_h = g1.direction_v = g1.direction_n = Vect();
    Complete_Directions(context, ima);
    if (g1.slice_org_horiz != None && g1.slice_org_vert != None) ima.image_flags |= Image_Flag::Directions_Given;
}

void Report_Entry(Window_Handle context, int index, const Bytes& e) {
    Error_Fct(context, Level::Report, "[%-2d] %5d %5d %5d %5d %5d   %5d %5d %5d %5d   %5d %5d   %5d %5d  %s", index,
              e.i16(2), e.i16(Position_At), e.i16(10), e.i16(12), e.i16(14), e.i16(16), e.i16(18), e.i16(22), e.i16(24),
              e.i16(40), e.i16(42), e.i16(128), e.i16(130), e.text(Entry_Text_At, 28).c_str());
}

bool Locate_Images(Window_Handle context, Input& input, Image_Header& ima) {
    const int head_size = (Entries_At + ima.z * Entry_Size + Page_Size - 1) / Page_Size * Page_Size;
    Error_Fct(context, Level::Report, "head_size = %04X", head_size);
    if (!input.Seek(Entries_At)) return false;

    int64_t offset = head_size;
    for (int i = 0; i < ima.z; ++i) {
        const auto entry = input.Read(Entry_Size, Byte_Order::Big);
        const auto checked_offset = entry ? Image_Checked_Offset(context, offset) : std::nullopt;
        if (!checked_offset) return false;
        Report_Entry(context, i, *entry);
        ima.ima_offset_vect.push_back(*checked_offset);
        ima.g1.org_vect.push_back(ima.g1.direction_n * (static_cast<float>(entry->i16(Position_At)) / 10));

        // A step too short would show the same bytes again, or the header.
        const int step = (entry->i16(Blocks_At) + Extra_Blocks) * Block_Size;
        if (i + 1 < ima.z && step < Image_Frame_Pixels(ima) * int64_t{sizeof(int16_t)}) {
            return Report_Error(context, "Bad size (" MARK_BLUE "%d" MARK_BLACK " bytes) for image #%d", step, i + 1);
        }
        offset += step;
    }
    return true;
}

bool Shimadzu_MR_Read_Header_2(Window_Handle context, Input& input, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    const auto header = input.Read(Header_Size, Byte_Order::Big);
    if (!header) return false;
    Dump_Heading(context, "------ ------ Shimadzu MR header ------ ------");
    Dump_Table(context, *header, Fields, Style);

    Set_If_Empty(ima.g4.manufacturer, "Shimadzu");
    Set_If_Empty(ima.g4.model, "Shimadzu MR");
    ima.modality = Modality::MR;
    if (!Image_Set_Size(context, ima, header->i16(Columns_At), header->i16(Rows_At), header->i16(Images_At))) {
        return false;
    }
    Set_Orientation(context, *header, ima);
    Image_Set_Bits(ima, 16, 16, true);
    ima.g2.pix_swap = Byte_Order::Little;  // not known: the coherence repair settles it

    Set_If_Empty(ima.g3.hospital_name, header->trimmed(Hospital_At, 18));
    ima.g3.patient_sex = header->get<char>(Sex_At);
    Pelm_Date_Set_Str(ima.g1.image_date, header->text(Date_At, 8), "yy-mm-dd");
    Pelm_Time_Set_Str(ima.g1.image_time, header->text(Time_At, 8), "hh:mm:ss");
    return Locate_Images(context, input, ima);
}

}  // namespace

bool Shimadzu_MR_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    Image_Header& ima = list.front();
    ima.image_flags |= Position_Is_Centre;
    ima.z = ima.t = 1;
    auto input = Image_Open(context, ima);
    if (!input || !Shimadzu_MR_Read_Header_2(context, *input, ima)) return false;
    ima.g1.image_num = 1;
    return true;
}

namespace {

using namespace std::string_view_literals;

bool Is_Shimadzu_MR(const Detect_Subject& s) {
    const Bytes& head = s.head;
    const bool has_date_and_time =
        head.matches(82, "-") && head.matches(85, "-") && head.matches(90, ":") && head.matches(93, ":");
    return has_date_and_time && head.matches(120, "TE=");
}

constexpr Format_Row Shimadzu_MR_Rows[] = {
    {Format_Code::Shimadzu_MR, Shimadzu_MR_Read_Header},
};

constexpr Signature Shimadzu_MR_Signatures[] = {
    {Head::Text, Format_Code::Shimadzu_MR, 112, "TR=", Is_Shimadzu_MR},
};

}  // namespace

constexpr Format_Entry Shimadzu_MR_Format = {Shimadzu_MR_Rows, Shimadzu_MR_Signatures};

}  // namespace pelm
