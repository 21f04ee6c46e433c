#include "dicom/attribute_add.h"

#include <algorithm>
#include <optional>

#include "dicom/dictionary.h"
#include "dicom/internal.h"
#include "dicom/value_cleanup.h"
#include "dicom/value_encoding.h"
#include "foundation/format.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

/// The values as texts between backslashes; no value at all if `to_text` has none for one of them.
template <class Value, class To_Text>
std::string Joined(const std::vector<Value>& values, To_Text to_text) {
    std::string joined;
    for (const Value& value : values) {
        const std::optional<std::string> text = to_text(value);
        if (!text) return {};
        if (&value != &values.front()) joined += '\\';
        joined += *text;
    }
    return joined;
}

/// The values as little-endian fields; an integer keeps its low bits.
template <class Field, class Value>
std::string Packed(const std::vector<Value>& values) {
    std::string bytes;
    for (const Value value : values) Append_Field(bytes, Byte_Order::Little, static_cast<Field>(value));
    return bytes;
}

std::string Decimal_Text(double value) {
    const std::string text = String_Format("%.7g", static_cast<float>(value));
    if (text == "-0") return "0";
    return text == "0.9999999" ? "1" : text;
}

std::optional<std::string> Date_Text(const Pelm_Date& date) {
    const auto numbers = Pelm_Date_Get(date);
    if (!numbers) return std::nullopt;
    return String_Format("%04d%02d%02d", numbers->year, numbers->month, numbers->day);
}

std::optional<std::string> Time_Text(const Pelm_Time& time) {
    const auto numbers = Pelm_Time_Get(time);
    if (!numbers) return std::nullopt;
    const auto [hour, minute, second] = *numbers;
    const int whole = Saturate<int16_t>(second);
    const double fraction = second - static_cast<float>(whole);
    if (fraction >= 0.001 && fraction <= 0.999) return String_Format("%02d%02d%06.3f", hour, minute, second);
    return String_Format("%02d%02d%02d", hour, minute, fraction > 0.999 ? whole + 1 : whole);
}

std::optional<std::string> Date_Time_Text(const Date_And_Time& moment) {
    const auto date = Date_Text(moment.date);
    const auto time = Time_Text(moment.time);
    if (!date || !time) return std::nullopt;
    return *date + *time;
}

// ---- The builders; each is given at least one value ----

std::string DICOM_Tag_Add_VR_SH(Window_Handle, const DICOM_Texts& texts) {
    return Padded_To_Even(Joined(texts, [](const std::string& text) { return text; }), ' ');
}

std::string DICOM_Tag_Add_UT(Window_Handle context, const DICOM_Texts& texts) {
    if (texts.size() != 1) {
        Error_Fct(context, Warning_Level, "VR=Text: only 1 value accepted (nb_arg=%zu != 1)", texts.size());
    }
    return Padded_To_Even(texts.front(), ' ');
}

std::string DICOM_Tag_Add_VR_UI(Window_Handle, const DICOM_Texts& pieces) {
    std::string uid;
    for (const std::string& piece : pieces) uid += piece;
    return Padded_To_Even(uid, '\0');
}

std::string DICOM_Tag_Add_AT(Window_Handle context, const DICOM_Integers& words) {
    std::string tags = Packed<uint16_t>(words);
    if (words.size() % 2 == 0) return tags;
    Error_Fct(context, Warning_Level, "VR=AT: only multiple of 2 accepted (nb_arg=%zu != 2*n)", words.size());
    return words.size() > 1 ? tags.substr(0, sizeof(DICOM_Tag)) : std::string();
}

std::string DICOM_Tag_Add_IS(Window_Handle, const DICOM_Integers& numbers) {
    return Padded_To_Even(Joined(numbers, [](int64_t number) { return std::to_string(number); }), ' ');
}

std::string DICOM_Tag_Add_DS(Window_Handle, const DICOM_Reals& numbers) {
    return Padded_To_Even(Joined(numbers, Decimal_Text), ' ');
}

std::string DICOM_Tag_Add_PN(Window_Handle, const DICOM_Names& names) {
    return Padded_To_Even(Joined(names, Pelm_Name_To_DICOM), ' ');
}

std::string DICOM_Tag_Add_OB(Window_Handle, const DICOM_Integers& bytes) {
    return Padded_To_Even(Packed<uint8_t>(bytes), '\0');
}

std::string DICOM_Tag_Add_DA(Window_Handle, const DICOM_Dates& dates) { return Joined(dates, Date_Text); }
std::string DICOM_Tag_Add_TM(Window_Handle, const DICOM_Times& times) { return Joined(times, Time_Text); }
std::string DICOM_Tag_Add_DT(Window_Handle, const DICOM_Date_Times& moments) { return Joined(moments, Date_Time_Text); }
std::string DICOM_Tag_Add_FD(Window_Handle, const DICOM_Reals& numbers) { return Packed<double>(numbers); }
std::string DICOM_Tag_Add_FL(Window_Handle, const DICOM_Reals& numbers) { return Packed<float>(numbers); }
std::string DICOM_Tag_Add_OW(Window_Handle, const DICOM_Integers& words) { return Packed<uint16_t>(words); }
std::string DICOM_Tag_Add_US(Window_Handle, const DICOM_Integers& numbers) { return Packed<uint16_t>(numbers); }
std::string DICOM_Tag_Add_VR_SS(Window_Handle, const DICOM_Integers& numbers) { return Packed<int16_t>(numbers); }
std::string DICOM_Tag_Add_VR_SL(Window_Handle, const DICOM_Integers& numbers) { return Packed<int32_t>(numbers); }
std::string DICOM_Tag_Add_VR_UL(Window_Handle, const DICOM_Integers& numbers) { return Packed<uint32_t>(numbers); }

template <class Values>
using Build_Fn = std::string (*)(Window_Handle context, const Values& values);

struct Builder {
    VR vr;
    const char* name;
    std::variant<Build_Fn<DICOM_Texts>, Build_Fn<DICOM_Integers>, Build_Fn<DICOM_Reals>, Build_Fn<DICOM_Names>,
                 Build_Fn<DICOM_Dates>, Build_Fn<DICOM_Times>, Build_Fn<DICOM_Date_Times>>
        build;
};

#define NAMED(function) #function, function
constexpr Builder Builders[] = {
    {VR::AE, NAMED(DICOM_Tag_Add_VR_SH)}, {VR::AS, NAMED(DICOM_Tag_Add_UT)},    {VR::AT, NAMED(DICOM_Tag_Add_AT)},
    {VR::CS, NAMED(DICOM_Tag_Add_VR_SH)}, {VR::DA, NAMED(DICOM_Tag_Add_DA)},    {VR::DS, NAMED(DICOM_Tag_Add_DS)},
    {VR::DT, NAMED(DICOM_Tag_Add_DT)},    {VR::FD, NAMED(DICOM_Tag_Add_FD)},    {VR::FL, NAMED(DICOM_Tag_Add_FL)},
    {VR::IS, NAMED(DICOM_Tag_Add_IS)},    {VR::LO, NAMED(DICOM_Tag_Add_VR_SH)}, {VR::LT, NAMED(DICOM_Tag_Add_UT)},
    {VR::OB, NAMED(DICOM_Tag_Add_OB)},    {VR::OW, NAMED(DICOM_Tag_Add_OW)},    {VR::PN, NAMED(DICOM_Tag_Add_PN)},
    {VR::SH, NAMED(DICOM_Tag_Add_VR_SH)}, {VR::SL, NAMED(DICOM_Tag_Add_VR_SL)}, {VR::SS, NAMED(DICOM_Tag_Add_VR_SS)},
    {VR::ST, NAMED(DICOM_Tag_Add_UT)},    {VR::TM, NAMED(DICOM_Tag_Add_TM)},    {VR::UI, NAMED(DICOM_Tag_Add_VR_UI)},
    {VR::UL, NAMED(DICOM_Tag_Add_VR_UL)}, {VR::US, NAMED(DICOM_Tag_Add_US)},    {VR::UT, NAMED(DICOM_Tag_Add_UT)},
};
#undef NAMED

template <class Values>
void Build_Value(Window_Handle context, DICOM_Attribute& attribute, const Values& values) {
    if (values.empty()) return;
    if constexpr (std::is_same_v<Values, DICOM_Integers>) {
        if (attribute.vr_read == VR::SQ) {
            attribute.flags |= static_cast<Attribute_Flag>(values.front());
            return;
        }
    }

    const Builder* builder = std::ranges::find(Builders, attribute.vr_read, &Builder::vr);
    if (builder == std::end(Builders) || !std::holds_alternative<Build_Fn<Values>>(builder->build)) {
        Error_Fct(context, Level::Error, "Error: file:%s line:%d", Source_File_Name(), __LINE__);
        Error_Fct(context, Level::Error, "tag (%04x,%04x) VR=%s not implemented", attribute.group, attribute.element,
                  VR_Text(attribute.vr_read).data());
        return;
    }
    Error_Fct(context, Level::Trace_5, "in %s(nb_arg=%zu)", builder->name, values.size());
    attribute.set_value(std::get<Build_Fn<Values>>(builder->build)(context, values));
}

}  // namespace

void DICOM_Attribute_Add(Window_Handle context, DICOM_Sequence_Cursor& cursor, Attribute_List& list, uint16_t group,
                         uint16_t element, VR vr, const DICOM_Values& values) {
    Error_Fct(context, Level::Trace_5, "in DICOM_Attribute_Add(%04x,%04x) nb_arg=%zu", group, element,
              std::visit([](const auto& typed) { return typed.size(); }, values));
    DICOM_Attribute& attribute = DICOM_Attribute_Get_Or_Insert(context, cursor, list, group, element);
    if (attribute.flags != Attribute_Flag::None && attribute.length != 0) return;

    attribute.flags = Attribute_Flag::From_Program;
    attribute.mode = NEMA_Transfer_Mode::Explicit_VR;
    attribute.vr_read = vr;
    attribute.entry = NEMA_db_Get(group, element);
    attribute.set_value({});
    std::visit([&](const auto& typed) { Build_Value(context, attribute, typed); }, values);

    if (!DICOM_Attribute_Cleanup_Tag(context, attribute)) {
        Report_Warning(context, "problem creating tag " MARKED_TAG, group, element);
    }
}

}  // namespace pelm
