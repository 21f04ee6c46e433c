#include "dicom/module_file.h"

#include <algorithm>
#include <map>

#include "dicom/dictionary.h"
#include "dicom/module_tables.h"
#include "dicom/value_encoding.h"
#include "foundation/error_text.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr size_t Longest_Line = 2048;
constexpr size_t Include_Slots = 10240;
constexpr int Deepest_Include = 64;

// The curly quotes of Windows text, which come along when tables are pasted from the standard.
constexpr char Opening_Quote = '\x91';
constexpr char Closing_Quote = '\x92';

struct Macro {
    Attribute_List list;
    bool complete = false;
};
std::map<std::string, Macro> Include_List;
int Include_Depth = 0;

/// The first line of every warning about a table.
void Warn_At(Window_Handle context, const char* kind_of_file, const std::string& file_name, int line) {
    Report_Warning(context, "reading %s:" MARK_BLUE "%s" MARK_BLACK " line:" MARK_BLUE "%d" MARK_BLACK, kind_of_file,
                   file_name.c_str(), line);
}

// ---- The parts of a line; each takes its text off the front ----

bool Take(std::string_view& text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return false;
    text = Trim_Left(text.substr(prefix.size()));
    return true;
}

Attribute_Flag Take_Prefixes(std::string_view& text) {
    Attribute_Flag flags{};
    if (Take(text, "!")) flags |= Attribute_Flag::Forced;
    if (Take(text, "=")) flags |= Attribute_Flag::Default;
    if (Take(text, "-")) flags |= Attribute_Flag::Delete_Prefix;
    if (Take(text, "+")) flags |= Attribute_Flag::Append;
    return flags;
}

int Take_Level(std::string_view& text) {
    int level = 0;
    while (Take(text, ">")) ++level;
    return level;
}

std::optional<uint16_t> Take_Hex(std::string_view& text) {
    const auto digits = static_cast<size_t>(std::ranges::find_if_not(text, Is_Hex_Digit) - text.begin());
    if (digits == 0 || digits > 4) return std::nullopt;
    const auto number = static_cast<uint16_t>(Parse_Int(text.substr(0, digits), 16).value_or(0));
    text.remove_prefix(digits);
    return number;
}

std::optional<DICOM_Tag> Take_Tag(std::string_view& text) {
    const auto group = Take(text, "(") ? Take_Hex(text) : std::nullopt;
    const auto element = group && Take(text, ",") ? Take_Hex(text) : std::nullopt;
    if (!group || !element || !Take(text, ")")) return std::nullopt;
    return Make_Tag(*group, *element);
}

/// The macro that a line includes, if it is such a line. The keyword's first character is free.
std::optional<std::string> Included_Name(std::string_view text) {
    if (text.empty()) return std::nullopt;
    text.remove_prefix(1);
    if (!Take(text, "nclude")) return std::nullopt;
    std::string name(text);
    std::ranges::replace(name, Opening_Quote, '"');
    return String_Unquote(name);
}

DICOM_Attribute Make_Record(DICOM_Tag tag, Attribute_Flag prefixes = {}) {
    DICOM_Attribute record;
    record.mode = NEMA_Transfer_Mode::Explicit_VR;
    record.flags = Attribute_Flag::From_Module | prefixes;
    record.group = static_cast<uint16_t>(tag >> 16);
    record.element = static_cast<uint16_t>(tag);
    record.entry = NEMA_db_Get(record.group, record.element);
    return record;
}

/// Turns the lines of one file into records.
class Table_Parser {
public:
    Table_Parser(Window_Handle context, const std::string& file_name, Attribute_List& list)
        : context_(context), file_name_(file_name), list_(list) {}

    void Parse(Input& file) {
        for (line_ = 1;; ++line_) {
            line_offset_ = static_cast<int32_t>(file.Position());
            const auto line = DICOM_Module_Read_Line(context_, file, line_, file_name_);
            if (!line) break;
            Error_Fct(context_, Level::Trace_5, "%s[%d] -> %s", file_name_.c_str(), line_, line->text.c_str());
            if (const std::string_view text = Trim(line->text); !text.empty()) Parse_Line(text);
        }
        Go_To_Level(0);
    }

private:
    void Parse_Line(std::string_view line) {
        std::string_view rest = line;
        const Attribute_Flag prefixes = Take_Prefixes(rest);
        const int level = Take_Level(rest);
        if (const auto name = Included_Name(rest)) {
            Go_To_Level(level);
            Include(*name);
        } else if (const auto tag = Take_Tag(rest)) {
            Go_To_Level(level, *tag);
            Append_Counted(Parse_Record(*tag, prefixes, rest));
        } else {
            Warn_At(context_, "Attribute file", file_name_, line_);
            Error_Fct(context_, Warning_Level,
                      TABLE_DETAIL "Syntax error: expecting \"" MARK_BLUE "(xxxx,yyyy) ..." MARK_BLACK
                                   "\" instead of \"" MARK_BLUE "%s" MARK_BLACK "\"",
                      std::string(line).c_str());
        }
    }

    DICOM_Attribute Parse_Record(DICOM_Tag tag, Attribute_Flag prefixes, std::string_view tokens) const {
        DICOM_Attribute record = Make_Record(tag, prefixes);
        record.type = Attribute_Type::Type_3;
        record.line_offset = line_offset_;
        if (record.entry) record.vr = record.entry->vr[0];

        std::string value;
        while (const auto token = String_Token(tokens, " \t\n")) {
            if (token->starts_with('"')) {
                value = String_Unquote(*token);
            } else if (!Parse_Setting(*token, record)) {
                break;
            }
        }
        if (!DICOM_Attribute_Set_Value(record, value)) Refuse("Problem with value", value);
        if (record.vr == VR::SQ || tag == Item_Tag) record.length = Undefined_Length;
        return record;
    }

    bool Parse_Setting(std::string_view token, DICOM_Attribute& record) const {
        std::string_view text = token;
        if (Take(text, "type=")) {
            if (text.empty() || text.size() > 2) return Refuse("Syntax error\"type=xx\"", token);
            record.type = static_cast<Attribute_Type>(Pack_Letters(text[0], text.size() == 2 ? text[1] : ' '));
        } else if (Take(text, "desc=")) {
            record.description = String_Unquote(text);
        } else if (Take(text, "VR=")) {
            const std::string_view first = text.substr(0, text.find('\\'));
            if (first.size() != 2) return Refuse("Syntax error\"VR=xx\"", token);
            record.vr = Make_VR(first[0], first[1]);
        } else if (!text.starts_with("VN=")) {
            return Refuse("Syntax error", token);
        }
        return true;
    }

    bool Refuse(const char* problem, std::string_view text) const {
        Warn_At(context_, "Attribute file", file_name_, line_);
        Error_Fct(context_, Warning_Level, TABLE_DETAIL "%s (=" MARK_BLUE "%s" MARK_BLACK ")", problem,
                  std::string(text).c_str());
        return false;
    }

    void Include(const std::string& name) {
        const Attribute_List* macro = DICOM_Module_Include_Get(context_, name, file_name_, line_);
        if (!macro) return;
        const auto address = [](const void* list) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(list)); };
        Error_Fct(context_, Level::Trace_3, "-> insert new macro(%08x) in list %08x", address(macro), address(&list_));
        for (const DICOM_Attribute& record : *macro) Append(record);
    }

    /// Opens one level or closes any number, except for what the line's own `tag` opens or closes.
    void Go_To_Level(int level, DICOM_Tag tag = 0) {
        if (level > depth_) {
            ++depth_;
            if (tag != Item_Tag) Append_Delimiter(Item_Tag, VR::Item);
        }
        const int sequences_left = tag == Sequence_Delimiter_Tag ? level + 1 : level;
        while (depth_ > level || items_ > level || sequences_ > sequences_left) {
            if (depth_ > level) --depth_;
            if (items_ > depth_) Append_Delimiter(Item_Delimiter_Tag, VR::Item);
            if (sequences_ > std::max(depth_, sequences_left)) Append_Delimiter(Sequence_Delimiter_Tag, VR::Delimiter);
        }
    }

    void Append_Delimiter(DICOM_Tag tag, VR vr) {
        DICOM_Attribute record = Make_Record(tag);
        record.vr = vr;
        record.length = Undefined_Length;
        Append_Counted(std::move(record));
    }

    void Append_Counted(DICOM_Attribute record) {
        if (record.tag() == Item_Tag) {
            ++items_;
        } else if (record.tag() == Item_Delimiter_Tag) {
            items_ = std::max(items_ - 1, 0);
        } else if (record.tag() == Sequence_Delimiter_Tag) {
            sequences_ = std::max(sequences_ - 1, 0);
        } else if (record.vr == VR::SQ) {
            ++sequences_;
        }
        Append(std::move(record));
    }

    void Append(DICOM_Attribute record) { DICOM_Attribute_Insert(context_, cursor_, list_, std::move(record)); }

    Window_Handle context_;
    const std::string& file_name_;
    Attribute_List& list_;
    DICOM_Sequence_Cursor cursor_;
    int line_ = 0;
    int32_t line_offset_ = 0;

    // What is open.
    int depth_ = 0;
    int items_ = 0;
    int sequences_ = 0;
};

const Attribute_List* Refuse_Include(Window_Handle context, const std::string& including_file, int line,
                                     const char* problem, const std::string& file_name) {
    Warn_At(context, "Attribute file", including_file, line);
    Error_Fct(context, Warning_Level, TABLE_DETAIL "%s:" MARK_BLUE "\"%s\"" MARK_BLACK, problem, file_name.c_str());
    return nullptr;
}

Module_Line Split_Comment(const std::string& line) {
    const size_t comment = line.find(';');
    if (comment == line.npos) return {line, {}};
    return {line.substr(0, comment), line.substr(comment + 1)};
}

/// The numbers between backslashes as binary fields.
template <class Field>
bool Set_Numbers(DICOM_Attribute& attribute, std::string_view text) {
    const Byte_Order order = Byte_Order_Of(attribute.mode);
    std::string value;
    while (const auto number = String_Token(text, "\\")) {
        if constexpr (std::is_integral_v<Field>) {
            Append_Field(value, order, static_cast<Field>(Parse_Int(*number).value_or(0)));
        } else {
            Append_Field(value, order, static_cast<Field>(To_Double(*number)));
        }
    }
    if (value.size() > Longest_Loaded_Value) return false;
    attribute.set_value(std::move(value));
    return true;
}

}  // namespace

std::optional<Input> DICOM_Module_Open(Window_Handle context, std::string_view file_name) {
    const auto path = File_Find(DICOM_Module_Dir + std::string(file_name));
    return path ? Input::Try_Open(context, *path) : std::nullopt;
}

std::optional<Module_Line> DICOM_Module_Read_Line(Window_Handle context, Input& file, int number,
                                                  const std::string& file_name) {
    if (file.At_End()) return std::nullopt;
    std::string line;
    for (int position = 1; !file.At_End(); ++position) {
        const auto byte = file.Read(1);
        if (!byte) {
            const std::string reason = Error_Text();
            Warn_At(context, "file", file_name, number);
            Error_Fct(context, Warning_Level, TABLE_DETAIL "%s", reason.c_str());
            return std::nullopt;
        }
        const char c = byte->chars().front();
        if (c == '\n') break;
        if (c == '\r') continue;
        if (c == '\f') return std::nullopt;

        line += c == '\t' ? ' ' : c == Closing_Quote ? '\'' : c;
        if (!Is_Printable(line.back())) {
            Warn_At(context, "file", file_name, number);
            Error_Fct(context, Warning_Level, TABLE_DETAIL "Bad charact." MARK_BLUE " 0x%x" MARK_BLACK " (pos:%d)",
                      byte->u8(0), position);
        }
        if (line.size() == Longest_Line) {
            Warn_At(context, "file", file_name, number);
            Error_Fct(context, Warning_Level, TABLE_DETAIL "Line too long (>%zu)", Longest_Line);
            return std::nullopt;
        }
    }
    return Split_Comment(line);
}

void DICOM_Module_Read_Attributes(Window_Handle context, Input& file, const std::string& file_name,
                                  Attribute_List& list) {
    Table_Parser(context, file_name, list).Parse(file);
}

const Attribute_List* DICOM_Module_Include_Get(Window_Handle context, std::string name,
                                               const std::string& including_file, int line) {
    Error_Fct(context, Level::Trace_3, "DICOM_Module_Include_Get(%s)", name.c_str());
    std::ranges::replace(name, ' ', '_');
    const std::string file_name = "DICOM_Include_" + name + ".txt";
    const auto refuse = [&](const char* problem) {
        return Refuse_Include(context, including_file, line, problem, file_name);
    };

    if (const auto known = Include_List.find(name); known != Include_List.end()) {
        if (!known->second.complete) return refuse("Included file includes itself");
        Error_Fct(context, Level::Trace_3, "-> macro already in memory");
        return &known->second.list;
    }
    if (Include_Depth == Deepest_Include) return refuse("Includes are nested too deeply");
    auto file = DICOM_Module_Open(context, file_name);
    if (!file) return refuse("Unable to open included file");
    if (Include_List.size() + 1 >= Include_Slots) {
        Report_Warning(context, "To many include in DICOM tables! (max=" MARK_BLUE "%zu" MARK_BLACK ")", Include_Slots);
        return nullptr;
    }

    Macro& macro = Include_List[name];
    ++Include_Depth;
    DICOM_Module_Read_Attributes(context, *file, file_name, macro.list);
    --Include_Depth;
    macro.complete = true;
    return &macro.list;
}

void DICOM_Module_Include_Cleanup() {
    Include_List.clear();
    Include_Depth = 0;
}

bool DICOM_Attribute_Set_Value(DICOM_Attribute& attribute, std::string_view text) {
    using enum VR;
    const std::string value(text);  // `text` may be a view of the old value
    attribute.set_value({});
    if (value.empty()) return true;

    // A private attribute of a data set may have only the VR that was read.
    const VR vr = attribute.vr != None ? attribute.vr : attribute.vr_read;
    if (Is_Text_VR(vr)) {
        attribute.set_value(Padded_To_Even(value, vr == UI ? '\0' : ' '));
        return true;
    }
    if (Is_One_Of(vr, {US, AT, SS})) return Set_Numbers<uint16_t>(attribute, value);
    if (Is_One_Of(vr, {SL, UL})) return Set_Numbers<uint32_t>(attribute, value);
    if (vr == FL) return Set_Numbers<float>(attribute, value);
    return vr == FD && Set_Numbers<double>(attribute, value);
}

}  // namespace pelm
