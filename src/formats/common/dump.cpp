#include "formats/common/dump.h"

#include <algorithm>
#include <cstdarg>

#include "formats/common/tables.h"
#include "foundation/format.h"
#include "foundation/numbers.h"
#include "image/reader.h"
#include "platform/clock.h"

namespace pelm {
namespace {

using Kind = Field_Type::Kind;

double Number_At(const Bytes& block, int64_t at, Field_Type type) {
    switch (type.kind) {
        case Kind::Signed: return type.size == 1 ? block.i8(at) : type.size == 2 ? block.i16(at) : block.i32(at);
        case Kind::Unsigned: return type.size == 1 ? block.u8(at) : type.size == 2 ? block.u16(at) : block.u32(at);
        case Kind::Real: return type.size == 4 ? block.f32(at) : block.f64(at);
        case Kind::Real_IBM: return block.f32_ibm(at);
        case Kind::Real_VAX: return block.f32_vax(at);
        case Kind::Text: break;
    }
    return To_Double(block.text(at, type.size));
}

const char* Default_Format(const Dump_Field& field) {
    if (field.type.kind == Kind::Text || !field.names.empty()) return "%s";
    const bool integer = field.type.kind == Kind::Signed || field.type.kind == Kind::Unsigned;
    return integer && field.scale == 1 ? "%d" : "%g";
}

/// One conversion; `head` is all of it but the letter, such as "%-10.5".
std::string Convert(const std::string& head, char letter, const Bytes& block, int64_t at, const Dump_Field& field) {
    const double number = Number_At(block, at, field.type) * field.scale;
    const auto integer = Saturate<int64_t>(number);
    switch (letter) {
        case 's': {
            const std::string text =
                field.type.kind == Kind::Text ? block.text(at, field.type.size) : Code_Name(field.names, integer);
            return String_Format((head + 's').c_str(), text.c_str());
        }
        case 'c': return block.text(at, 1);
        case 'd': return String_Format((head + "lld").c_str(), static_cast<long long>(integer));
        case 'u':
        case 'x':
        case 'X': return String_Format((head + letter).c_str(), static_cast<unsigned>(integer));
        default: return String_Format((head + letter).c_str(), number);
    }
}

std::string Field_Text(const Bytes& block, const Dump_Field& field) {
    std::string_view format = field.format ? field.format : Default_Format(field);
    std::string text;
    int64_t at = field.offset;
    for (size_t start = format.find('%'); start != std::string_view::npos; start = format.find('%')) {
        const size_t end = format.find_first_not_of("-+ #.0123456789", start + 1);
        if (end == std::string_view::npos) break;
        text += format.substr(0, start);
        if (std::string_view("scduxXfeEg").find(format[end]) == std::string_view::npos) {
            text += format[end];  // "%%"
        } else {
            text += Convert(std::string(format.substr(start, end - start)), format[end], block, at, field);
            at += field.type.size;
        }
        format.remove_prefix(end + 1);
    }
    return text += format;
}

}  // namespace

const char* Code_Name(Code_Names names, int64_t code, const char* unknown) {
    const auto* name = Row_Of(names, code);
    return name && *name ? *name : unknown;
}

const char* Code_Name(std::span<const Named_Code> table, int64_t code, const char* unknown) {
    const Named_Code* row = Find_Row(table, code, &Named_Code::code);
    return row ? row->name : unknown;
}

std::string Time_Stamp_Text(int64_t seconds) { return seconds == 0 ? "" : Local_Time_Text(seconds); }

std::optional<std::string> Name_If_Known(const Bytes& block, const Dump_Field& field) {
    const char* name = Code_Name(field.names, Saturate<int64_t>(Number_At(block, field.offset, field.type)), nullptr);
    return name ? std::optional<std::string>(name) : std::nullopt;
}

std::optional<std::string> Instant_Text(const Bytes& block, const Dump_Field& field) {
    return Time_Stamp_Text(Saturate<int64_t>(Number_At(block, field.offset, field.type)));
}

bool Dump_Wanted() { return Message_Wanted(Header_Dump_Level); }

Lowered_Dump::Lowered_Dump(int steps) : before_(Header_Dump_Level) {
    if (steps > 0) Header_Dump_Level = std::max(Level{To_Number(before_) - steps}, Level::Trace_0);
}

Lowered_Dump::~Lowered_Dump() { Header_Dump_Level = before_; }

void Header_Dump(Window_Handle context, const char* name, const Bytes& block, std::span<const Dump_Field> fields,
                 const Dump_Style& style) {
    if (!Dump_Wanted()) return;
    Dump_Heading(context, String_Format("------ ------ %s Header ------ ------", name));
    Dump_Table(context, block, fields, style);
    Dump_Rule(context);
}

void Dump_Heading(Window_Handle context, std::string_view text) {
    Error_Fct(context, Header_Dump_Level, MARK_BLACK MARK_BOLD "%s", std::string(text).c_str());
}

void Dump_Rule(Window_Handle context) { Dump_Heading(context, "------ ------ ------ ------ ------"); }

void Dump_Table(Window_Handle context, const Bytes& block, std::span<const Dump_Field> fields,
                const Dump_Style& style) {
    if (!Dump_Wanted()) return;
    for (const Dump_Field& field : fields) {
        const Overrun_Watch watch;  // a field beyond the block is left out, on this thread's reads
        const auto text = field.to_text ? field.to_text(block, field) : Field_Text(block, field);
        if (text && !watch.Tripped()) Dump_Value(context, style, field.label, "%s", text->c_str());
    }
}

void Dump_Value(Window_Handle context, const Dump_Style& style, std::string_view label, const char* format, ...) {
    if (!Dump_Wanted()) return;
    va_list arguments;
    va_start(arguments, format);
    const std::string value = String_Format_List(format, arguments);
    va_end(arguments);
    Error_Fct(context, Header_Dump_Level, "%s%*s%s%s", style.before_label, style.label_width,
              std::string(label).c_str(), style.before_value, value.c_str());
}

void Dump_Key_Value(Window_Handle context, std::string_view key, std::string_view value, int key_width) {
    if (!Dump_Wanted()) return;
    Dump_Value(context, {key_width, MARK_BLACK, " : " MARK_BLUE}, key, "%s", std::string(value).c_str());
}

}  // namespace pelm
