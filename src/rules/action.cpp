#include "rules/action.h"

#include <algorithm>
#include <span>
#include <vector>

#include "foundation/format.h"
#include "image/image_header.h"
#include "image/load_scope.h"
#include "image/names.h"
#include "image/reader.h"
#include "rules/attribute_value.h"
#include "rules/expression.h"
#include "rules/locate.h"
#include "rules/tokens.h"
#include "rules/warnings.h"

namespace pelm {
namespace {

using Type = Rules_Value_Type;
using Values = std::vector<Rules_Value>;

// Joined texts are cut, or a few lines that double a text would use up the memory.
constexpr size_t Longest_Text = 1023;
constexpr size_t Longest_Attribute_Text = 65534;

/// The program takes these from the fields of the record, whatever the attribute says.
constexpr DICOM_Tag Recomputed_Tags[] = {
    0x00020001, 0x00020010, 0x00020013, 0x00020016, 0xFFFF0000, 0x00080020, 0x00080021, 0x00080022, 0x00080023,
    0x00080030, 0x00080031, 0x00080032, 0x00080033, 0x00080060, 0x00200010, 0x00200011, 0x00200012, 0x00200013,
    0x00200020, 0x00200032, 0x00200037, 0x00281052, 0x00281053, 0x00281199, 0x00280002, 0x00280004, 0x00280006,
    0x00280010, 0x00280011, 0x00280034, 0x00280100, 0x00280101, 0x00280102, 0x00280103,
};

/// Leaves out, with a warning, the tokens that stand for nothing.
Values Locate_All(Window_Handle context, std::span<const std::string> tokens, Image_Header& ima, int line) {
    Values values;
    for (const std::string& token : tokens) {
        if (auto value = Rules_Locate(context, token, ima)) {
            values.push_back(std::move(*value));
        } else {
            Warn_Rule_Unlocated(context, line, token);
        }
    }
    return values;
}

// ---- SWAP and DELETE ----

bool Swap_Attributes(Window_Handle context, Rules_Attribute& a, Rules_Attribute& b) {
    const DICOM_Attribute *was_a = a.read(), *was_b = b.read();
    if (!was_a || !was_b) return false;
    auto new_a = Rules_With_Value_Of(context, *was_a, *was_b);
    auto new_b = Rules_With_Value_Of(context, *was_b, *was_a);
    return new_a && new_b && a.replace(std::move(*new_a)) && b.replace(std::move(*new_b));
}

bool Swap(Window_Handle context, Rules_Value& a, Rules_Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::Attribute: return Swap_Attributes(context, *a.get<Rules_Attribute>(), *b.get<Rules_Attribute>());
        case Type::Float: std::swap(*a.get<float>(), *b.get<float>()); break;
        case Type::Name: Pelm_Name_Swap(*a.get<Pelm_Name>(), *b.get<Pelm_Name>()); break;
        case Type::Date: Pelm_Date_Swap(*a.get<Pelm_Date>(), *b.get<Pelm_Date>()); break;
        case Type::Time: Pelm_Time_Swap(*a.get<Pelm_Time>(), *b.get<Pelm_Time>()); break;
        case Type::Text: {
            Rules_Text was_a = a.text();
            a.set_text(b.text());
            b.set_text(std::move(was_a));
            break;
        }
        default: {
            const int64_t was_a = a.integer().value_or(0);
            a.set_integer(b.integer().value_or(0));
            b.set_integer(was_a);
        }
    }
    return true;
}

Action_Result Exec_Swap(Window_Handle context, const Rule_Action& action, Image_Header& ima) {
    Values values = Locate_All(context, action.arg, ima, action.line);
    if (values.size() == 2 && Swap(context, values[0], values[1])) return Action_Result::Done;
    Warn_Rule_Mismatch(context, action.line);
    return Action_Result::Failed;
}

Action_Result Exec_Delete(Window_Handle context, const Rule_Action& action, Image_Header& ima) {
    for (Rules_Value& value : Locate_All(context, action.arg, ima, action.line)) {
        switch (value.type()) {
            case Type::Text: value.set_text(std::nullopt); break;
            case Type::Float: *value.get<float>() = 0; break;
            case Type::Name: Pelm_Name_Free(*value.get<Pelm_Name>()); break;
            case Type::Date: Pelm_Date_Free(*value.get<Pelm_Date>()); break;
            case Type::Time: Pelm_Time_Free(*value.get<Pelm_Time>()); break;
            case Type::Attribute: value.get<Rules_Attribute>()->erase(context); break;
            default: value.set_integer(0);
        }
    }
    return Action_Result::Done;
}

// ---- Assignment ----
// A function that gives false has changed nothing, because the source does not suit the target.

std::string Joined_Text(const Values& sources) {
    std::string text;
    for (const Rules_Value& source : sources) text += Rules_Value_To_Text(source, Text_Form::Display).value_or("");
    return text.substr(0, Longest_Text);
}

void Warn_If_Recomputed(Window_Handle context, const DICOM_Attribute& attribute, int line) {
    if (std::ranges::find(Recomputed_Tags, attribute.tag()) == std::end(Recomputed_Tags)) return;
    Report_Warning(context, "You are assigning a value to tag (%04X,%04X) at line:" MARK_BLUE "%d" MARK_BLACK,
                   attribute.group, attribute.element, line);
    for (const char* advice : {"This tag will be recomputed by the program.  Your value will be lost.",
                               "Use one of the other variables instead of the DICOM tag."}) {
        Error_Fct(context, Warning_Level, "\t\t\t" MARK_BOLD MARK_BLACK " %s", advice);
    }
}

std::optional<DICOM_Attribute> With_Sources(Window_Handle context, const DICOM_Attribute& target,
                                            const Values& sources) {
    std::string text;
    for (const Rules_Value& source : sources) {
        if (const auto* attribute = source.get<Rules_Attribute>()) {
            const DICOM_Attribute* present = attribute->read();
            if (!present) return std::nullopt;
            if (sources.size() == 1) return Rules_With_Value_Of(context, target, *present);
            const auto value = Rules_Attribute_Text(context, *present);
            if (!value) return std::nullopt;
            text += *value;
        } else {
            text += Rules_Value_To_Text(source, Text_Form::DICOM).value_or("");
        }
        if (text.size() > Longest_Attribute_Text) text.resize(Longest_Attribute_Text);
    }
    return Rules_With_Text(target, text);
}

bool Assign_Attribute(Window_Handle context, Rules_Attribute& target, const Values& sources) {
    const DICOM_Attribute* present = target.read();
    if (!present) return false;
    auto changed = With_Sources(context, *present, sources);
    return changed && target.replace(std::move(*changed));
}

/// To a name, date, time or code from a value of the same type.
void Assign_Same(Rules_Value& target, const Rules_Value& source) {
    switch (target.type()) {
        case Type::Name: *target.get<Pelm_Name>() = *source.get<Pelm_Name>(); break;
        case Type::Date: Pelm_Date_Copy(*target.get<Pelm_Date>(), *source.get<Pelm_Date>()); break;
        case Type::Time: Pelm_Time_Copy(*target.get<Pelm_Time>(), *source.get<Pelm_Time>()); break;
        default: target.set_integer(source.integer().value_or(0));
    }
}

/// To a name, date, time or code from its text.
bool Assign_Parsed(Rules_Value& target, const std::string& text) {
    if (auto* name = target.get<Pelm_Name>()) {
        Pelm_Name_Free(*name);
        Make_Pelm_Name_From_Str(*name, text);
    } else if (auto* date = target.get<Pelm_Date>()) {
        if (Pelm_Date_Set_Str(*date, text, "yyyymmdd")) Pelm_Date_Check(*date, Date_Kind::Birth);
    } else if (auto* time = target.get<Pelm_Time>()) {
        if (Pelm_Time_Set_Str(*time, text, "hh:mm:ss")) Pelm_Time_Check(*time);
    } else if (auto* scan_type = target.get<Scan_Type>()) {
        *scan_type = Image_Type_From_Text(text);
    } else if (auto* modality = target.get<Modality>()) {
        *modality = Image_Modality_From_Text(text);
    } else if (auto* format = target.get<Format_Code>()) {
        const Format_Code named = Image_Format_From_Text(text);
        if (named == Format_Code::None) return false;
        *format = named;
    }
    return true;
}

bool Assign_From_First(Rules_Value& target, const Values& sources) {
    if (sources.empty()) return false;
    const Rules_Value& source = sources.front();
    if (source.type() == Type::Text) return Assign_Parsed(target, source.text().value_or(""));
    if (source.type() != target.type()) return false;
    Assign_Same(target, source);
    return true;
}

bool Starts_With_Text(Window_Handle context, std::span<const std::string> tokens, Image_Header& ima) {
    const auto first = tokens.empty() ? std::nullopt : Rules_Locate(context, tokens[0], ima);
    return first && first->type() == Type::Text;
}

bool Assign(Window_Handle context, Rules_Value& target, std::span<const std::string> tokens, Image_Header& ima,
            int line) {
    const auto sources = [&] { return Locate_All(context, tokens, ima, line); };
    const auto number = [&] { return Rules_Eval_Expression(context, tokens, ima, line).value; };

    if (auto* letter = target.get<char>()) {
        *letter = Joined_Text(sources())[0];
        return true;
    }
    switch (target.type()) {
        case Type::Text: {
            const std::string text = Joined_Text(sources());
            target.set_text(text.empty() ? Rules_Text() : text);
            return true;
        }
        case Type::Attribute: {
            Rules_Attribute& attribute = *target.get<Rules_Attribute>();
            if (const DICOM_Attribute* present = attribute.read()) Warn_If_Recomputed(context, *present, line);
            return Assign_Attribute(context, attribute, sources());
        }
        case Type::Name:
        case Type::Date:
        case Type::Time:
        case Type::Scan_Type:
        case Type::Modality: return Assign_From_First(target, sources());
        case Type::Float: *target.get<float>() = static_cast<float>(number()); return true;
        case Type::Format:
            if (Starts_With_Text(context, tokens, ima)) return Assign_From_First(target, sources());
            [[fallthrough]];
        default: target.set_integer(Rules_Truncate(number())); return true;
    }
}

Action_Result Exec_Assignment(Window_Handle context, const Rule_Action& action, Image_Header& ima) {
    auto target = Rules_Locate(context, action.arg.front(), ima);
    if (!target) {
        Warn_Rule(context, action.line, "Unrecognized variable (" MARK_BLUE + action.arg.front() + MARK_BLACK ")");
    } else if (!Assign(context, *target, std::span(action.arg).subspan(1), ima, action.line)) {
        Warn_Rule_Mismatch(context, action.line);
    }
    return Action_Result::Done;
}

// ---- Messages ----

Action_Result Exec_Message(Window_Handle context, const Rule_Action& action, Image_Header& ima, Level level,
                           std::string text = {}) {
    if (Load_Scope::First_Record_Processed()) return Action_Result::Done;
    for (const std::string& token : action.arg) {
        text += Rules_Message_Arg_Text(context, token, ima, action.line).value_or("(undefined)");
    }
    Error_Fct(context, level, "%s", text.substr(0, Longest_Text).c_str());
    return action.kind == Rule_Action_Kind::Error ? Action_Result::Rejected : Action_Result::Done;
}

}  // namespace

Rules_Text Rules_Message_Arg_Text(Window_Handle context, const std::string& token, Image_Header& ima, int line) {
    if (!Rules_Is_Sub_Expression(token)) {
        const auto value = Rules_Locate(context, token, ima);
        return value ? Rules_Value_To_Text(*value, Text_Form::Display) : std::nullopt;
    }
    const auto [number, type] = Rules_Eval_Operand(context, token, ima, line);
    if (type == Type::Float) return String_Format("%.4f", number);
    const auto bits = static_cast<uint32_t>(Rules_Truncate(number));
    return type == Type::UInt32 ? std::to_string(bits) : std::to_string(static_cast<int32_t>(bits));
}

Action_Result Rules_Action_Exec(Window_Handle context, const Rule_Action& action, Image_Header& ima) {
    using Kind = Rule_Action_Kind;
    switch (action.kind) {
        case Kind::Swap: return Exec_Swap(context, action, ima);
        case Kind::Delete: return Exec_Delete(context, action, ima);
        case Kind::Assign: return Exec_Assignment(context, action, ima);
        case Kind::Audit: return Exec_Message(context, action, ima, Level::Audit);
        case Kind::Report: return Exec_Message(context, action, ima, Report_Level);
        case Kind::Warning: return Exec_Message(context, action, ima, Warning_Level, "    " WARNING_HEADING " ");
        case Kind::Error: return Exec_Message(context, action, ima, Warning_Level, "    " ERROR_HEADING " ");
        default: return Action_Result::Done;
    }
}

}  // namespace pelm
