#include "formats/ge/lunar.h"

namespace pelm {
namespace {

constexpr int Header_Size = 16;
constexpr int Second_Area_At = 2;
constexpr int First_Record_At = 12;

// What those two fields count from. Both sums wrap at 16 bits.
constexpr int Second_Area_Base = 80;
constexpr int First_Record_Base = 14;

constexpr int Most_Records = 40;

struct Record_Tag {
    unsigned position;
    uint16_t code;
    uint16_t size;
};

std::optional<Record_Tag> Read_Tag(Input& input) {
    const auto position = static_cast<unsigned>(input.Position());
    const auto tag = input.Read(4);
    if (!tag) return std::nullopt;
    return Record_Tag{position, tag->u16(0), tag->u16(2)};
}

bool Trace_Data(Input& input, char area, const Record_Tag& tag) {
    const auto data = input.Read(tag.size);
    if (!data) return false;
    Error_Fct(input.Context(), Level::Trace_1, "[%04x] %c code: %04X, size: %d, data: %s", tag.position, area, tag.code,
              tag.size, data->text(0, tag.size).c_str());
    return true;
}

bool Walk_Records(Input& input, const Bytes& header) {
    if (!input.Seek(static_cast<uint16_t>(First_Record_Base + header.i8(First_Record_At)))) return false;
    const auto first = Read_Tag(input);
    if (!first || !Trace_Data(input, 'a', *first)) return false;

    if (!input.Seek(static_cast<uint16_t>(Second_Area_Base + header.u16(Second_Area_At)))) return false;
    for (int count = 0; count < Most_Records; ++count) {
        const auto tag = Read_Tag(input);
        if (tag && tag->size == 0) break;
        if (!tag || !Trace_Data(input, 'b', *tag)) return false;
    }
    return true;
}

}  // namespace

bool GE_Lunar_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Image_Flag::SLICE_ORG_BOT;
    ima.scan_type = Scan_Type::Axial;
    ima.z = ima.t = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.g1.direction_h = {1, 0, 0};
    ima.g1.direction_v = {0, -1, 0};

    auto input = Image_Open(context, ima);
    const auto header = input ? input->Read(Header_Size) : std::nullopt;
    return header && Walk_Records(*input, *header) && Image_Set_Offset(context, ima, input->Position());
}

namespace {

using enum Format_Code;

bool Is_Lunar(const Detect_Subject& s) { return s.head.matches(18 + s.head.i8(12), "scan_"); }

constexpr Format_Row GE_Lunar_Rows[] = {
    {GE_Lunar, GE_Lunar_Read_Header},
};

constexpr Signature GE_Lunar_Signatures[] = {
    {Head::Short, GE_Lunar, 0, "", Is_Lunar},
};

}  // namespace

constexpr Format_Entry GE_Lunar_Format = {GE_Lunar_Rows, GE_Lunar_Signatures};

}  // namespace pelm
