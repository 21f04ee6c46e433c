#include "rules/condition.h"

#include <optional>
#include <string_view>

#include "dicom/attribute_listing.h"
#include "foundation/format.h"
#include "foundation/strings.h"
#include "image/names.h"
#include "rules/locate.h"
#include "rules/warnings.h"

namespace pelm {
namespace {

using Type = Rules_Value_Type;
using Operator = std::string_view;

/// None for an operator that does not suit its operands, which is a syntax error.
using Outcome = std::optional<int64_t>;

Outcome Equality(Operator op, bool equal) {
    if (op == "==") return equal;
    if (op == "!=") return !equal;
    return std::nullopt;
}

template <class Number>
Outcome Relation(Operator op, Number a, Number b) {
    if (op == "<") return a < b;
    if (op == "<=") return a <= b;
    if (op == ">") return a > b;
    if (op == ">=") return a >= b;
    return Equality(op, a == b);
}

// ---- Numbers ----

bool Is_Unsigned_Operator(Operator op) { return op == "%" || op == "&" || op == "|" || op == "^"; }

Outcome Combine_Unsigned(Operator op, int64_t left, int64_t right) {
    const auto a = static_cast<uint32_t>(left), b = static_cast<uint32_t>(right);
    if (op == "&") return a & b;
    if (op == "|") return a | b;
    if (op == "^") return a ^ b;
    return b != 0 ? Outcome(a % b) : std::nullopt;
}

Outcome Rules_Compare_Numbers(Operator op, float a, float b) {
    const auto whole = [](float number) { return static_cast<int32_t>(Rules_Truncate(number)); };
    if (op == "+") return whole(a + b);
    if (op == "-") return whole(a - b);
    if (op == "*") return whole(a * b);
    if (op == "/") return b != 0 ? Outcome(whole(a / b)) : std::nullopt;
    if (Is_Unsigned_Operator(op)) return Combine_Unsigned(op, whole(a), whole(b));
    return Relation(op, a - b, 0.0F);
}

/// Exact, where a float would lose the low bits. A result beyond 64 bits is 0.
Outcome Rules_Compare_Numbers(Operator op, int64_t a, int64_t b) {
    int64_t result = 0;
    if (op == "+") return __builtin_add_overflow(a, b, &result) ? 0 : result;
    if (op == "-") return __builtin_sub_overflow(a, b, &result) ? 0 : result;
    if (op == "*") return __builtin_mul_overflow(a, b, &result) ? 0 : result;
    if (op == "/" && b == 0) return std::nullopt;
    if (op == "/") return a == INT64_MIN && b == -1 ? 0 : a / b;
    if (Is_Unsigned_Operator(op)) return Combine_Unsigned(op, a, b);
    return Relation(op, a, b);
}

Outcome Compare_As_Numbers(Operator op, const Rules_Value& a, const Rules_Value& b) {
    const auto whole_a = a.integer(), whole_b = b.integer();
    if (a.type() == Type::Truth && b.type() == Type::Truth) {
        if (op == "||") return whole_a != 0 || whole_b != 0;
        if (op == "&&") return whole_a != 0 && whole_b != 0;
    }
    if (whole_a && whole_b) return Rules_Compare_Numbers(op, *whole_a, *whole_b);
    return Rules_Compare_Numbers(op, whole_a ? static_cast<float>(*whole_a) : *a.get<float>(),
                                 whole_b ? static_cast<float>(*whole_b) : *b.get<float>());
}

// ---- Codes and texts ----

bool Is_Code(Type type) { return type == Type::Format || type == Type::Scan_Type || type == Type::Modality; }
bool Is_32_Bit(Type type) { return type == Type::Int32 || type == Type::UInt32 || type == Type::Flags; }

/// Comparing with 0 asks whether a text, date, time or name is missing.
bool Is_Zero(const Rules_Value& value) { return Is_32_Bit(value.type()) && value.integer() == 0; }

Outcome Rules_Compare_Code(Operator op, const Rules_Value& code, const Rules_Value& other, auto from_text) {
    if (other.type() == Type::Text) {
        const Rules_Text text = other.text();
        return Equality(op, code.integer() == (text ? To_Number(from_text(*text)) : 0));
    }
    if (!Is_Code(other.type()) && !Is_32_Bit(other.type())) return std::nullopt;
    return Equality(op, code.integer() == static_cast<uint16_t>(other.integer().value_or(0)));
}

Outcome Compare_Text(Operator op, const Rules_Value& text, const Rules_Value& other) {
    if (Is_Zero(other)) return Equality(op, !text.text());
    if (other.type() != Type::Text) return std::nullopt;
    return Equality(op, Contains(text.text().value_or("0"), other.text().value_or("0")));
}

// ---- Dates, times and names ----

/// How `value` stands to a value of its own type or to a text: negative when it comes first.
std::optional<int> Order(const Rules_Value& value, const Rules_Value& other) {
    const Rules_Text text = other.text();
    if (!text && other.type() != value.type()) return std::nullopt;

    if (const auto* date = value.get<Pelm_Date>()) {
        Pelm_Date second = text ? Pelm_Date() : *other.get<Pelm_Date>();
        if (text) Pelm_Date_Set_Str(second, *text, "yyyymmdd");
        return Pelm_Date_Compare(Rules_Checked(*date, value.date_kind()),
                                 Rules_Checked(second, (text ? value : other).date_kind()));
    }
    if (const auto* time = value.get<Pelm_Time>()) {
        Pelm_Time second = text ? Pelm_Time() : *other.get<Pelm_Time>();
        if (text) Pelm_Time_Set_Str(second, *text, "hhmmss");
        return Pelm_Time_Compare(Rules_Checked(*time), Rules_Checked(second));
    }
    Pelm_Name second = text ? Pelm_Name() : *other.get<Pelm_Name>();
    if (text) Make_Pelm_Name_From_Str(second, *text);
    return Pelm_Name_Compare(*value.get<Pelm_Name>(), second);
}

bool Is_Defined(const Rules_Value& value) {
    if (const auto* date = value.get<Pelm_Date>()) return Is_Set(Rules_Checked(*date, value.date_kind()));
    if (const auto* time = value.get<Pelm_Time>()) return Is_Set(Rules_Checked(*time));
    return value.get<Pelm_Name>()->defined != 0;
}

Outcome Compare_Ordered(Operator op, const Rules_Value& value, const Rules_Value& other) {
    if (Is_Zero(other)) return Equality(op, !Is_Defined(value));
    const auto order = Order(value, other);
    return order ? Rules_Compare_Numbers(op, int64_t{*order}, int64_t{0}) : std::nullopt;
}

// ---- Choosing the comparison ----

/// The operator that says the same of the exchanged sides.
Operator Mirrored(Operator op) {
    if (op == "<") return ">";
    if (op == "<=") return ">=";
    if (op == ">") return "<";
    return op == ">=" ? "<=" : op;
}

Outcome Compare_By(Type type, Operator op, const Rules_Value& first, const Rules_Value& other) {
    switch (type) {
        case Type::Format: return Rules_Compare_Code(op, first, other, Image_Format_From_Text);
        case Type::Scan_Type: return Rules_Compare_Code(op, first, other, Image_Type_From_Text);
        case Type::Modality: return Rules_Compare_Code(op, first, other, Image_Modality_From_Text);
        case Type::Text: return Compare_Text(op, first, other);
        default: return Compare_Ordered(op, first, other);
    }
}

Outcome Compare(Operator op, const Rules_Value& a, const Rules_Value& b) {
    // The first of these that either side has decides, and that side goes first.
    for (const Type type :
         {Type::Format, Type::Scan_Type, Type::Modality, Type::Date, Type::Time, Type::Name, Type::Text}) {
        if (a.type() == type) return Compare_By(type, op, a, b);
        if (b.type() == type) return Compare_By(type, Mirrored(op), b, a);
    }
    return Compare_As_Numbers(op, a, b);
}

/// An attribute is compared by the text of its listing, which is empty once it is gone.
Rules_Value Comparable(Rules_Value value) {
    const auto* attribute = value.get<Rules_Attribute>();
    if (!attribute) return value;
    const DICOM_Attribute* present = attribute->read();
    return Rules_Value::Holding(present ? DICOM_Attribute_Value_String(*present).value_or("") : std::string());
}

/// Merely naming a tag in a rule adds it to the record, so that does not count.
bool Is_Present(const DICOM_Attribute& attribute) {
    return (attribute.flags & Attribute_Flag::Origin_Mask) != Attribute_Flag::From_Rules || !attribute.data.empty() ||
           !attribute.items.empty();
}

Outcome Truth_Of(Window_Handle context, const Rules_Value& value, int line) {
    if (value.type() == Type::Truth || Is_32_Bit(value.type())) return value.integer();
    switch (value.type()) {
        case Type::Text: return value.text().has_value();
        case Type::Float: return *value.get<float>() < Unset;
        case Type::Name:
        case Type::Date:
        case Type::Time: return Is_Defined(value);
        case Type::Attribute: {
            const DICOM_Attribute* attribute = value.get<Rules_Attribute>()->read();
            return attribute && Is_Present(*attribute);
        }
        default:
            Warn_Rules_Line(context, line, String_Format("type=%d is unsuported!", To_Number(value.type())));
            return std::nullopt;
    }
}

std::optional<Rules_Value> Side(Window_Handle context, const std::string& token, const Rule_Cond* inner,
                                Image_Header& ima, int line) {
    if (inner) return Rules_Value::Holding(Rules_Eval_Condition(context, *inner, ima));
    auto value = Rules_Locate(context, token, ima);
    if (!value) Warn_Rules_Line(context, line, "Unable to locate variable:" MARK_BLUE + token);
    return value;
}

}  // namespace

int64_t Rules_Eval_Condition(Window_Handle context, const Rule_Cond& node, Image_Header& ima) {
    auto a = Side(context, node.arg_a, node.a.get(), ima, node.line);
    if (!a) return 0;

    Outcome outcome;
    if (node.op.empty()) {
        outcome = Truth_Of(context, *a, node.line);
    } else {
        auto b = Side(context, node.arg_b, node.b.get(), ima, node.line);
        if (!b) return 0;
        outcome = Compare(node.op, Comparable(std::move(*a)), Comparable(std::move(*b)));
    }
    if (!outcome) Warn_Rule_Syntax(context, node.line);
    return outcome.value_or(0);
}

}  // namespace pelm
