#include "formats/siemens_toshiba/toshiba_vf_blocks.h"

#include <algorithm>
#include <array>

#include "formats/common/tables.h"

namespace pelm {
namespace {

using Kind = VF_Block::Kind;

constexpr int Type_At = 2;
constexpr int Values_At = 8;
constexpr int Tags_At = 10;
constexpr int Tags_End_At = 12;
constexpr int Links_At = 14;
constexpr int Zeros_At = 16;

// In a header value, a tag and a link.
constexpr int Entry_Type_At = 4;
constexpr int Entry_Size_At = 8;
constexpr int Entry_Value_At = 12;
constexpr uint32_t Value_Marker = 0x00FF0024;
constexpr uint32_t Value_Marker_Swapped = 0xFF002400;
constexpr uint32_t Link_Chain_Marker = 0xFFFFF002;

// In an allocation block, whose first three entries are its book-keeping.
constexpr int Allocation_Code_At = 4;
constexpr int Byte_Count_At = 12;
constexpr int Entry_Count_At = VF_Header_Size + 12;
constexpr int First_Child_At = VF_Header_Size + 18;
constexpr int Used_Count_At = VF_Header_Size + 28;
constexpr int Free_Count_At = VF_Header_Size + 44;
constexpr int Reserved_Entries = 3;
constexpr int Chain_End = 1;
constexpr int Next_Child_At = 2;
constexpr int Child_Offset_At = 4;
constexpr int Child_Size_At = 12;

constexpr int Scan_Step = 4;
constexpr int64_t Largest_Unclassified = 32768;
constexpr int Most_Mismatch_Reports = 20;

constexpr int Value_Field_Size = 4;
constexpr int Longest_Array = 512;
constexpr int Longest_Text = 1023;
constexpr uint8_t Empty_ISO_Text = 0xDF;

using enum VF_Value_Layout::Kind;
constexpr VF_Value_Layout Value_Layouts[] = {
    {1, Integers},
    {4, Integers},
    {36, Integers},
    {42, Integers},
    {50, Integers},
    {6000, Integers},
    {5, Floats},
    {8, Floats},
    {40, Floats},
    {6, Floats, 12},
    {3, Text},
    {44, Text},
    {7000, Integer_And_Float, 8, true},
    {7001, Integers, 28, true},
    {7002, Integers, 24, true},
    {7004, Floats, 12, true},
    {7005, Floats, 8, true},
};

Bytes Whole_Entries(const Bytes& file, int64_t start, int64_t end) {
    const int64_t size = std::min(end, file.size()) - start;
    return size > 0 ? file.sub(start, size - size % VF_Entry_Size) : Bytes();
}

class Block_Scan {
public:
    Block_Scan(Window_Handle context, const Bytes& file) : context_(context), file_(file), scan_{file} {}

    VF_Scan_State Run();

private:
    bool Is_VF_Block(int64_t at) const;
    int64_t Chain_End_Of(int64_t block, int64_t links);
    void Classify();

    // Each gives the offset behind its block.
    int64_t Toshiba_VF_Add_VF_Block(int64_t at);
    std::optional<int64_t> Toshiba_VF_Add_AA_Block(int64_t at);

    /// Records what has been passed over since the last block, if anything.
    void Toshiba_VF_Add_Stretch(int64_t start, int64_t end);

    Window_Handle context_;
    const Bytes& file_;
    VF_Scan_State scan_;
    std::array<int, 256> type_counts_{};
    int mismatches_ = 0;
};

bool Block_Scan::Is_VF_Block(int64_t at) const {
    return file_.u16(at) == file_.u16(0) && file_.i64(at + Zeros_At) == 0 && file_.i64(at + Zeros_At + 8) == 0 &&
           file_.u16(at + Links_At) != 0;
}

int64_t Block_Scan::Chain_End_Of(int64_t block, int64_t links) {
    if (!file_.has(links, VF_Entry_Size) || file_.u32(links) != Link_Chain_Marker) return links;
    int64_t entry = links;
    for (; file_.has(entry, VF_Entry_Size); entry += VF_Entry_Size) {
        const int32_t next = file_.i32(entry + Entry_Value_At);
        if (next == 0) return entry + VF_Entry_Size;
        if (block + next != entry + VF_Entry_Size && mismatches_++ < Most_Mismatch_Reports) {
            Error_Fct(context_, Level::Warning, "mismatch at offset:0x%08X", static_cast<unsigned>(entry));
        }
    }
    return entry;
}

int64_t Block_Scan::Toshiba_VF_Add_VF_Block(int64_t at) {
    const VF_Header header = VF_Header_At(file_, at).value();
    Error_Fct(context_, Level::Trace_2, "VF%02X [%08X]", header.type, static_cast<unsigned>(at));
    ++type_counts_[header.type];

    if (scan_.blocks.empty()) {
        for (const auto& [code, value] : VF_Header_Values(header)) {
            if (code == VF_Value_Code::External_Pixels) scan_.image_blocks = value == 0;
        }
    }
    const int64_t end = Chain_End_Of(at, at + header.links_at);
    scan_.blocks.push_back({Kind::VF, at, end - at});
    return end;
}

std::optional<int64_t> Block_Scan::Toshiba_VF_Add_AA_Block(int64_t at) {
    const auto allocation = VF_Allocation_At(file_, at);
    if (!allocation) return std::nullopt;

    const int64_t size = VF_Header_Size + int64_t{VF_Entry_Size} * allocation->entry_count;
    scan_.blocks.push_back({Kind::Allocation, at, size});
    Error_Fct(context_, Level::Trace_2, "AA   [%08X] (%d used, for %d bytes)", static_cast<unsigned>(at),
              allocation->used_count, allocation->byte_count);
    for (const auto& child : allocation->children) scan_.blocks.push_back({Kind::Child, child.offset, child.size});
    return at + size;
}

void Block_Scan::Toshiba_VF_Add_Stretch(int64_t start, int64_t end) {
    if (start >= end) return;
    Error_Fct(context_, Level::Trace_2, "--   [%08X]", static_cast<unsigned>(start));
    scan_.blocks.push_back({Kind::Unclassified, start, end - start});
}

void Block_Scan::Classify() {
    for (VF_Block& block : scan_.blocks) {
        if (block.kind == Kind::Unclassified && block.size > Largest_Unclassified) block.kind = Kind::Image;
    }
    VF_Trace_Step(context_, "Step 1: Tag images");
    for (unsigned type = 0; type < type_counts_.size(); ++type) {
        if (type_counts_[type] != 0) Error_Fct(context_, Level::Trace_2, "%3d VF%02X", type_counts_[type], type);
    }
}

VF_Scan_State Block_Scan::Run() {
    int64_t stretch = 0;
    for (int64_t at = 0; at < file_.size() - VF_Header_Size;) {
        if (Is_VF_Block(at)) {
            Toshiba_VF_Add_Stretch(stretch, at);
            stretch = at = Toshiba_VF_Add_VF_Block(at);
        } else if (const auto end = Toshiba_VF_Add_AA_Block(at)) {
            Toshiba_VF_Add_Stretch(stretch, at);
            stretch = at = *end;
        } else {
            at += Scan_Step;
        }
    }
    Toshiba_VF_Add_Stretch(stretch, file_.size());
    std::ranges::stable_sort(scan_.blocks, {}, &VF_Block::offset);
    Classify();
    return std::move(scan_);
}

}  // namespace

VF_Scan_State Toshiba_VF_Tag_Blocks(Window_Handle context, const Bytes& file) {
    return Block_Scan(context, file).Run();
}

VF_Block* Toshiba_VF_Locate_Block(Window_Handle context, VF_Scan_State& scan, int64_t offset) {
    if (offset == 0) return nullptr;
    if (offset > scan.file.size()) {
        Error_Fct(context, Level::Trace_2, WARNING_HEADING " next > file_size [%08X]", static_cast<unsigned>(offset));
        return nullptr;
    }
    const auto block = std::ranges::lower_bound(scan.blocks, offset, {}, &VF_Block::offset);
    if (block != scan.blocks.end() && block->offset == offset) return &*block;
    Error_Fct(context, Level::Trace_2, WARNING_HEADING " Unable to locate block [%08X]", static_cast<unsigned>(offset));
    return nullptr;
}

std::optional<VF_Header> VF_Header_At(const Bytes& file, int64_t offset) {
    if (!file.has(offset, VF_Header_Size)) return std::nullopt;
    VF_Header header{file.u8(offset + Type_At), file.u16(offset + Values_At), file.u16(offset + Tags_At),
                     file.u16(offset + Tags_End_At), file.u16(offset + Links_At)};
    if (header.tags_end == 0) header.tags_end = header.links_at;
    header.values = Whole_Entries(file, offset + header.values_at, offset + header.tags_at);
    header.tags = Whole_Entries(file, offset + header.tags_at, offset + header.tags_end);
    return header;
}

std::vector<VF_Header_Value> VF_Header_Values(const VF_Header& header) {
    const Bytes& table = header.values;
    std::vector<VF_Header_Value> values;
    for (int64_t at = 0; at < table.size(); at += VF_Entry_Size) {
        const uint32_t marker = table.u32(at + Entry_Type_At);
        if (marker != Value_Marker && marker != Value_Marker_Swapped) continue;
        values.push_back({static_cast<VF_Value_Code>(table.u32(at) & 0xFF), table.i32(at + Entry_Value_At)});
    }
    return values;
}

VF_Tag VF_Tag_At(const Bytes& tags, int64_t at) {
    uint32_t type = tags.u32(at + Entry_Type_At);
    if (tags.order() == Byte_Order::Little) {
        type = (type & 0xFFFF0000) | Reorder(static_cast<uint16_t>(type), Byte_Order::Big);
    }
    return {tags.i32(at), type, tags.i32(at + Entry_Size_At), tags.i32(at + Entry_Value_At),
            tags.sub(at + Entry_Value_At, Value_Field_Size)};
}

const VF_Value_Layout* VF_Layout_Of(VF_Type type) {
    return Find_Row(Value_Layouts, To_Number(type), &VF_Value_Layout::type);
}

std::optional<Bytes> VF_Tag_Data(const Bytes& file, const VF_Tag& tag, const VF_Value_Layout& layout) {
    if (layout.is_structure && !file.has(tag.value, 0)) return std::nullopt;
    if (tag.size <= 0 || (layout.size != 0 && tag.size != layout.size)) return Bytes();

    const int size = std::min(tag.size, layout.kind == Text ? Longest_Text : Longest_Array);
    if (size > Value_Field_Size && !file.has(tag.value, size)) return std::nullopt;
    const Bytes data = size > Value_Field_Size ? file.sub(tag.value, size) : tag.value_field.sub(0, size);
    return tag.type() == VF_Type::ISO_Text && data.u8(0) == Empty_ISO_Text ? Bytes() : data;
}

std::optional<VF_Allocation> VF_Allocation_At(const Bytes& file, int64_t offset) {
    if (!file.has(offset, VF_Header_Size + Reserved_Entries * VF_Entry_Size) ||
        file.u32(offset + Allocation_Code_At) != VF_Allocation::Code) {
        return std::nullopt;
    }
    VF_Allocation block{file.i32(offset + Byte_Count_At), file.i32(offset + Entry_Count_At),
                        file.i32(offset + Used_Count_At)};
    const int64_t count = block.entry_count;
    const int64_t entries = offset + VF_Header_Size;
    if (!file.has(entries, count * VF_Entry_Size) ||
        file.i32(offset + Free_Count_At) != count - block.used_count - Reserved_Entries) {
        return std::nullopt;
    }

    uint16_t index = file.u16(offset + First_Child_At);
    while (index > Chain_End && index < count && std::ssize(block.children) < count) {
        const Bytes entry = file.sub(entries + int64_t{index} * VF_Entry_Size, VF_Entry_Size);
        block.children.push_back({index, entry.i32(Child_Offset_At), entry.i32(Child_Size_At)});
        index = entry.u16(Next_Child_At);
    }
    return block;
}

}  // namespace pelm
