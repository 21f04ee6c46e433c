#include <algorithm>

#include "formats/common/dump.h"
#include "formats/siemens_toshiba/toshiba_vf_blocks.h"
#include "foundation/date_time.h"
#include "foundation/format.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr const char* Kind_Names[] = {"--", "VF", "AA", "II", "BB"};

constexpr int Banner_Width = 50;
constexpr int Longest_Shown_Text = 100;
constexpr int Longest_Shown_Array = 64;
constexpr int Bytes_Per_Line = 16;

/// Tags that point here are singled out in the trace.
constexpr int32_t Watched_Offset = 0xB8000;

/// Each whole four-byte value, as a `T`.
template <class T>
std::string Array_Text(const Bytes& data, const char* format) {
    std::string text;
    for (int64_t at = 0; at + 4 <= std::min<int64_t>(data.size(), Longest_Shown_Array); at += 4) {
        if (at > 0) text += ' ';
        text += String_Format(format, data.get<T>(at));
    }
    return text;
}

std::string Marked_Text(const Bytes& data) {
    std::string text;
    for (const char c : data.chars().substr(0, Longest_Shown_Text)) {
        text += Is_Printable(c) ? std::string(1, c) : String_Format("<%02X>", static_cast<uint8_t>(c));
    }
    return text;
}

std::string Value_Text(const VF_Tag& tag, const VF_Value_Layout& layout, const Bytes& data) {
    using enum VF_Value_Layout::Kind;
    if (layout.size != 0 && tag.size != layout.size) {
        return layout.is_structure ? String_Format(ERROR_HEADING " Expecting %d bytes", layout.size) : "";
    }
    if (tag.type() == VF_Type::Time && data.size() == 4) return Time_Stamp_Text(tag.value);
    switch (layout.kind) {
        case Integers: return Array_Text<int32_t>(data, data.size() == 4 ? "%-d" : "%-8d");
        case Floats: return Array_Text<float>(data, layout.size != 0 && !layout.is_structure ? "%-12.9f" : "%-16.8g");
        case Integer_And_Float: return String_Format("%-d %-16.8g", data.i32(0), data.f32(4));
        case Text: break;
    }
    return Marked_Text(data);
}

/// Nothing for a type that is not known.
std::optional<std::string> Tag_Text(const Bytes& file, const VF_Tag& tag) {
    if (tag.type() == VF_Type::Image_Link) return MARK_RED "link image";
    if (tag.type() == VF_Type::Block_Link) return MARK_RED "link blocks";

    constexpr VF_Value_Layout Words{To_Number(VF_Type::Words), VF_Value_Layout::Kind::Integers};
    const VF_Value_Layout* layout = tag.type() == VF_Type::Words ? &Words : VF_Layout_Of(tag.type());
    if (!layout) return std::nullopt;
    const auto data = tag.empty() ? std::nullopt : VF_Tag_Data(file, tag, *layout);
    if (!data) return "";
    return layout == &Words ? Array_Text<uint32_t>(*data, "%08X") : Value_Text(tag, *layout, *data);
}

void Trace_Tag(Window_Handle context, const Bytes& file, const VF_Tag& tag, int64_t at, const char* prefix,
               Level level) {
    if (tag.value == Watched_Offset) {
        Error_Fct(context, level, "%s", "");
        Error_Fct(context, level, "Found: %08x %08x %08x %08X", tag.identifier, tag.type_word, tag.size, tag.value);
        Error_Fct(context, level, "%s", "");
    }
    if (const auto text = Tag_Text(file, tag)) {
        Error_Fct(context, level, "%s " MARK_YELLOW "%04X" MARK_BLACK " %08X %08X %08X %08X " MARK_BLUE "%s", prefix,
                  static_cast<unsigned>(at), tag.identifier, tag.type_word, tag.size, tag.value, text->c_str());
    }
}

void Trace_Bound(Window_Handle context, const char* prefix, Level level, const char* name, const char* which) {
    Error_Fct(context, level, "%s---------- %s (%s) ----------------", prefix, name, which);
}

}  // namespace

void VF_Trace_Step(Window_Handle context, const char* title) {
    const std::string rule(Banner_Width, '=');
    std::string middle = String_Format("======  %s ", title);
    middle.resize(Banner_Width, '=');
    for (const std::string& line : {rule, middle, rule}) Error_Fct(context, Level::Trace_2, "%s", line.c_str());
}

void Toshiba_VF_Dump_Blocks(Window_Handle context, const VF_Scan_State& scan, const char* prefix, Level level) {
    int index = 0;
    for (const VF_Block& block : scan.blocks) {
        Error_Fct(context, level, "%s[%04d] %s [%08X] size:%08X", prefix, index++, Kind_Names[To_Number(block.kind)],
                  static_cast<unsigned>(block.offset), static_cast<unsigned>(block.size));
    }
}

void Stool_VF(Window_Handle context, const Bytes& file, const VF_Block& block, const char* prefix, Level level) {
    const auto header = Message_Wanted(level) ? VF_Header_At(file, block.offset) : std::nullopt;
    if (!header) return;

    Trace_Bound(context, prefix, level, "Stool_VF", "start");
    Error_Fct(context, level, "%sVF%02X  [" MARK_BLUE "%08X" MARK_BLACK "] --> (link=%08X) (%d child)", prefix,
              header->type, static_cast<unsigned>(block.offset), 0, 0);
    Error_Fct(context, level, "%soffset: %04X %04X %04X %04X", prefix, header->values_at, header->tags_at,
              header->tags_end, header->links_at);
    for (const auto& [code, value] : VF_Header_Values(*header)) {
        if (value != 0) Error_Fct(context, level, "%s--> id=%02X   val=%08X", prefix, To_Number(code), value);
    }
    for (int64_t at = 0; at < header->tags.size(); at += VF_Entry_Size) {
        Trace_Tag(context, file, VF_Tag_At(header->tags, at), header->tags_at + at, prefix, level);
    }
    Trace_Bound(context, prefix, level, "Stool_VF", "stop");
}

void Stool_01000719(Window_Handle context, const Bytes& file, const VF_Block& block, const char* prefix, Level level) {
    const auto allocation = VF_Allocation_At(file, block.offset);
    if (!allocation) return;

    Trace_Bound(context, prefix, level, "Stool_01000719", "start");
    Error_Fct(context, level, "%sAA  [%08X] --> dim=%08X (code=%08X) (%d child) %d tags", prefix,
              static_cast<unsigned>(block.offset), allocation->byte_count, VF_Allocation::Code, allocation->used_count,
              allocation->entry_count);
    for (const auto& child : allocation->children) {
        Error_Fct(context, level, "%s    [tag:%04x] %08X  %08X", prefix, child.index, child.offset, child.size);
    }
    Trace_Bound(context, prefix, level, "Stool_01000719", "stop");
}

void Stool_Unknown(Window_Handle context, const Bytes& file, const VF_Block& block, const char* prefix, Level level) {
    if (!file.has(block.offset, 0)) return;
    const int64_t size = std::min(block.size, file.size() - block.offset);
    for (int64_t line = 0; line < size; line += Bytes_Per_Line) {
        std::string numbers;
        std::string characters;
        for (int64_t at = line; at < line + Bytes_Per_Line; ++at) {
            if (at < size) {
                const uint8_t byte = file.u8(block.offset + at);
                numbers += String_Format(" %02X", byte);
                characters += Is_Printable(static_cast<char>(byte)) ? static_cast<char>(byte) : '.';
            } else {
                numbers += " --";
            }
            if (at % 4 == 3) numbers += at % 8 == 7 ? "  " : " ";
        }
        Error_Fct(context, level, "%s" MARK_GREEN " %04X" MARK_BLACK "%s%s", prefix, static_cast<unsigned>(line),
                  numbers.c_str(), characters.c_str());
    }
}

}  // namespace pelm
