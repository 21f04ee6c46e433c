#include "dicom/attribute_listing.h"

#include <algorithm>
#include <span>

#include "dicom/dictionary.h"
#include "dicom/read_value.h"
#include "dicom/uid_names.h"
#include "dicom/value_encoding.h"
#include "foundation/format.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

// ---- The value text ----

constexpr size_t Longest_Shown = 250;

/// How the fields of a binary VR are shown.
struct Field_Style {
    VR vr;
    int64_t width;
    int64_t bytes_shown;
    const char* separator;
    std::string (*text)(const Bytes& field);
};

std::string Hex_Byte(const Bytes& field) { return String_Format("%02x", field.u8(0)); }
std::string Signed_Long(const Bytes& field) { return std::to_string(field.i32(0)); }

constexpr Field_Style Field_Styles[] = {
    {VR::AT, 4, 64, " / ", [](const Bytes& field) { return String_Format("(%04x,%04x)", field.u16(0), field.u16(2)); }},
    {VR::FD, 8, 128, " / ", [](const Bytes& field) { return String_Format("%.3f", field.f64(0)); }},
    {VR::FL, 4, 64, " / ", [](const Bytes& field) { return String_Format("%.3f", field.f32(0)); }},
    {VR::SL, 4, 64, " / ", Signed_Long},
    {VR::UL, 4, 64, " / ", Signed_Long},
    {VR::SS, 2, 32, " / ", [](const Bytes& field) { return std::to_string(field.i16(0)); }},
    {VR::US, 2, 32, " / ", [](const Bytes& field) { return std::to_string(field.u16(0)); }},
    {VR::OW, 2, 64, " ", [](const Bytes& field) { return String_Format("%04x", field.u16(0)); }},
    {VR::OB, 1, 32, " ", Hex_Byte},
};
constexpr Field_Style Raw_Style = {VR::None, 1, 16, " ", Hex_Byte};
constexpr Field_Style Letter_Style = {VR::None, 1, 32, "", [](const Bytes& field) { return field.text(0, 1); }};

std::string Fields_Text(const Bytes& value, const Field_Style& style) {
    std::string text;
    int64_t at = 0;
    for (; at + style.width <= std::min(value.size(), style.bytes_shown); at += style.width) {
        if (at > 0) text += style.separator;
        text += style.text(value.sub(at, style.width));
    }
    return at < value.size() ? text + " ..." : text;
}

std::string Unknown_Text(const Bytes& value) {
    std::string text = "(VR=UN Unknown) ";
    if (std::ranges::all_of(value.chars(), Is_Letter_Or_Digit)) return text + Fields_Text(value, Letter_Style);
    return value.size() <= 4 ? text + Fields_Text(value, Raw_Style) : text;
}

std::string UID_Text(const std::string& uid, size_t length) {
    if (length >= Longest_Shown) return uid + "...";
    const std::string_view name = UID_Name(uid);
    return name.empty() ? uid : "= " + std::string(name);
}

template <class Values, class To_Text>
std::vector<std::string> Texts_Of(const Values& values, To_Text to_text) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const auto& value : values) texts.push_back(to_text(value));
    return texts;
}

// ---- The line of a record ----

constexpr size_t Description_Width = 40;

constexpr const char* Legend[] = {
    "Stool syntax: group & element color:" MARK_BOLD MARK_RED " red" MARK_NORMAL MARK_BLACK
    " =syntax error," MARK_BOLD MARK_BLUE " blue" MARK_NORMAL MARK_BLACK " =normal",
    "Stool syntax: possible origin: " MARK_BLUE "DICOM, " MARK_BLUE "Pelm, " MARK_BLUE "Module, " MARK_YELLOW
    "Private, " MARK_YELLOW "Retired, " MARK_RED "Deleted, " MARK_YELLOW "Default, " MARK_YELLOW "Forced",
    "Stool syntax: description prefix:" MARK_BOLD MARK_BLUE " !" MARK_NORMAL MARK_BLACK " forced, " MARK_BOLD MARK_BLUE
    "=" MARK_NORMAL MARK_BLACK " default, " MARK_BOLD MARK_BLUE "+" MARK_NORMAL MARK_BLACK
    " append, " MARK_BOLD MARK_BLUE "o" MARK_NORMAL MARK_BLACK " used by converter",
    "Stool syntax: description color:" MARK_BOLD MARK_RED " red" MARK_NORMAL MARK_BLACK
    " type=1,1C," MARK_BOLD MARK_YELLOW " yellow" MARK_NORMAL MARK_BLACK " type=2,2C," MARK_BOLD MARK_GREEN
    " green" MARK_NORMAL MARK_BLACK " type=3," MARK_BOLD MARK_BLACK " black" MARK_NORMAL MARK_BLACK " type unknown",
    "Stool syntax: VR color:" MARK_BOLD MARK_RED " red" MARK_NORMAL MARK_BLACK " VR=UN," MARK_BLUE
    " blue" MARK_NORMAL MARK_BLACK " Explicit VR," MARK_GREEN " green" MARK_NORMAL MARK_BLACK " Implicit VR",
    MARK_BOLD "(grp, elem) Origin            description                        (VR,Tp,size) data",
};

struct Flag_Text {
    Attribute_Flag flag;
    const char* text;
};

// In these two tables the first flag that is set decides.
constexpr Flag_Text State_Words[] = {
    {Attribute_Flag::Append, MARK_YELLOW "(Append) "},  {Attribute_Flag::Forced, MARK_YELLOW "(Forced) "},
    {Attribute_Flag::Default, MARK_YELLOW "(Default)"}, {Attribute_Flag::Invalid, MARK_RED "(Invalid)"},
    {Attribute_Flag::Deleted, MARK_RED "(Deleted)"},    {Attribute_Flag::Private, MARK_YELLOW "(Private)"},
    {Attribute_Flag::Retired, MARK_YELLOW "(Retired)"},
};
constexpr Flag_Text Description_Prefixes[] = {
    {Attribute_Flag::Default, "="},
    {Attribute_Flag::Forced, "!"},
    {Attribute_Flag::Used, "o"},
    {Attribute_Flag::Append, "+"},
};

const char* Text_For_Flags(std::span<const Flag_Text> table, Attribute_Flag flags, const char* otherwise) {
    const auto row = std::ranges::find_if(table, [flags](const Flag_Text& r) { return Has(flags, r.flag); });
    return row != table.end() ? row->text : otherwise;
}

const char* Origin_Word(Attribute_Flag flags) {
    switch (flags & Attribute_Flag::Origin_Mask) {
        case Attribute_Flag::From_Data_Set: return MARK_BLUE "(DICOM)  ";
        case Attribute_Flag::From_Program: return MARK_BLUE "(Pelm)   ";
        case Attribute_Flag::From_Module: return MARK_BLUE "(Module) ";
        default: return "         ";
    }
}

const char* Type_Colour(Attribute_Type type) {
    using enum Attribute_Type;
    if (type == Type_1 || type == Type_1C) return MARK_RED;
    if (type == Type_2 || type == Type_2C) return MARK_YELLOW;
    return type == Type_3 ? MARK_GREEN : MARK_BLACK;
}

const char* VR_Colour(const DICOM_Attribute& attribute) {
    if (attribute.has(Attribute_Flag::Unknown_VR)) return MARK_BOLD MARK_RED;
    return attribute.vr_read == VR::None ? MARK_BOLD MARK_GREEN : MARK_BLUE;
}

/// Style bytes take no room on the screen, so each gets a blank more.
std::string Description_Column(const DICOM_Attribute& attribute) {
    std::string text = attribute.description;
    if (text.empty()) text = attribute.entry ? attribute.entry->name : "Unknown tag";
    text.resize(Description_Width, ' ');
    const auto styles = std::ranges::count_if(text, [](uint8_t c) { return c <= '\t' || c >= 0xF0; });
    return text.append(static_cast<size_t>(styles), ' ');
}

}  // namespace

void DICOM_Attribute_Stool(Window_Handle context, DICOM_Sequence_Cursor& cursor, const Attribute_List& list,
                           Level level) {
    if (!Message_Wanted(level)) return;
    if (cursor.Sequence_Depth == 0) {
        for (const char* line : Legend) Error_Fct(context, level, "%s", line);
    }
    for (const DICOM_Attribute& attribute : list) {
        DICOM_Attribute_Stool_Tag(context, cursor, attribute, level);
        For_Each_Item(context, cursor, attribute, level,
                      [&](const Attribute_List& item) { DICOM_Attribute_Stool(context, cursor, item, level); });
    }
}

void DICOM_Attribute_Stool_Tag(Window_Handle context, const DICOM_Sequence_Cursor& cursor,
                               const DICOM_Attribute& attribute, Level level) {
    const char* tag_colour = attribute.has(Attribute_Flag::Syntax_Error) ? MARK_RED : MARK_BLUE;
    const std::string value = attribute.effective_vr() == VR::SQ
                                  ? "---- Sequence in ---------------"
                                  : DICOM_Attribute_Value_String(attribute).value_or("(no data)");
    Error_Fct(context, level,
              "%*s (%s%04x" MARK_BLACK ",%s%04x" MARK_BLACK ") " MARK_BOLD "%-10.10s" MARK_NORMAL
              " %s%s %s" MARK_BLACK MARK_NORMAL " (%s%s" MARK_BLACK "," MARK_NORMAL MARK_BLUE "%s" MARK_BLACK
              "," MARK_BLUE "%-4d" MARK_BLACK ") %s",
              4 * cursor.Sequence_Depth, "", tag_colour, attribute.group, tag_colour, attribute.element,
              Text_For_Flags(State_Words, attribute.flags, Origin_Word(attribute.flags)), Type_Colour(attribute.type),
              Text_For_Flags(Description_Prefixes, attribute.flags, " "), Description_Column(attribute).c_str(),
              VR_Colour(attribute), VR_Text(attribute.effective_vr()).data(),
              Unpack_Letters(To_Number(attribute.type)).data(), attribute.length, value.c_str());
}

std::optional<std::string> DICOM_Attribute_Value_String(const DICOM_Attribute& attribute) {
    const VR vr = attribute.effective_vr();
    const size_t length = attribute.data.size();
    if (length == 0) {
        if (attribute.length > 0) return String_Format("(data from file at offset=%d)", attribute.value_offset);
        return vr == VR::SQ ? std::optional<std::string>("(sequence)") : std::nullopt;
    }

    const Bytes value = attribute.bytes().sub(0, static_cast<int64_t>(std::min(length, Longest_Shown)));
    if (vr == VR::UI) return UID_Text(value.text(0, value.size()), length);
    if (Is_Text_VR(vr)) return value.text(0, value.size()) + (length > Longest_Shown ? "..." : "");
    if (vr == VR::UN) return Unknown_Text(value);
    if (vr == VR::SQ) return "---- Sequence in ----------------";
    const auto* style = std::ranges::find(Field_Styles, vr, &Field_Style::vr);
    return Fields_Text(value, style != std::end(Field_Styles) ? *style : Raw_Style);
}

std::vector<std::string> DICOM_Attribute_Value_Strings(Window_Handle context, const DICOM_Attribute& attribute) {
    using enum VR;
    if (attribute.length > Longest_Loaded_Value) return {};

    const VR vr = attribute.effective_vr();
    if (Is_One_Of(vr, {AE, AS, CS, LO, LT, SH, ST, UI, UT})) return NEMA_Read_Value_String(context, attribute);
    if (vr == PN) return Texts_Of(NEMA_Read_Value_Name(context, attribute), Pelm_Name_To_DICOM);
    if (Is_One_Of(vr, {DS, FD, FL})) {
        return Texts_Of(NEMA_Read_Value_Float(context, attribute), [](float x) { return String_Format("%.3f", x); });
    }
    if (Is_One_Of(vr, {IS, SL, SS, UL, US})) {
        return Texts_Of(NEMA_Read_Value_Int(context, attribute), [](int32_t n) { return std::to_string(n); });
    }
    if (Is_One_Of(vr, {DA, DT, TM})) {
        const auto date = vr != TM ? NEMA_Read_Value_Date(context, attribute) : std::nullopt;
        const auto time = vr != DA ? NEMA_Read_Value_Time(context, attribute) : std::nullopt;
        if (date || time) return {Pelm_Date_Time_To_DICOM(date.value_or(Pelm_Date{}), time.value_or(Pelm_Time{}))};
    }
    if (Is_One_Of(vr, {OB, OW}) && !attribute.data.empty()) {
        return {attribute.bytes().text(0, std::min<int64_t>(std::ssize(attribute.data), Longest_Loaded_Value - 1))};
    }
    return {};
}

}  // namespace pelm
