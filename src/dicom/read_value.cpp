#include "dicom/read_value.h"

#include <algorithm>
#include <array>
#include <source_location>

#include "dicom/decimal_comma.h"
#include "dicom/internal.h"
#include "dicom/value_encoding.h"
#include "dicom/value_source.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

constexpr size_t Longest_Date_Or_Time = 10;
constexpr size_t Date_Digits = 8;

constexpr std::array Date_VRs{VR::DA, VR::DT};
constexpr std::array Time_VRs{VR::TM, VR::DT};
constexpr std::array Name_VRs{VR::PN};
constexpr std::array Whole_Text_VRs{VR::AS, VR::LT, VR::OB, VR::ST, VR::UN, VR::UR, VR::UT};
constexpr std::array Split_Text_VRs{VR::AE, VR::CS, VR::LO, VR::SH, VR::UC, VR::UI};
constexpr std::array Int_VRs{VR::DS, VR::IS, VR::SS, VR::OW, VR::US, VR::UH, VR::SL, VR::UL, VR::AT};
constexpr std::array Float_VRs{VR::DS, VR::IS, VR::FL, VR::FD};
constexpr std::array Buffer_VRs{VR::OB, VR::OW, VR::OX, VR::UN};

VR Chosen_VR(const DICOM_Attribute& attribute, VR vr) { return vr != VR::None ? vr : attribute.effective_vr(); }

/// The first step of every reader: whether there is a value, and one of a VR that it takes.
bool Begin_Read(Window_Handle context, const DICOM_Attribute& attribute, VR vr, std::span<const VR> accepted,
                const char* wanted, std::source_location where = std::source_location::current()) {
    if (attribute.length == 0) return false;
    if (Is_One_Of(vr, accepted)) return true;
    Error_Fct(context, Level::Trace_4, "File:%s, Line:%d", Source_File_Name(where), static_cast<int>(where.line()));
    Error_Fct(context, Level::Trace_4, "(%04x,%04x): bad VR value (%s) != %s)", attribute.group, attribute.element,
              VR_Text(vr).data(), wanted);
    return false;
}

std::string_view Text_Of(const DICOM_Attribute& attribute) { return attribute.data.c_str(); }

bool Has_At(std::string_view text, size_t at, char wanted) { return at < text.size() && text[at] == wanted; }

/// Takes what precedes the next separator off `text`, and the separator with it.
std::string_view Take_Until(std::string_view& text, char separator) {
    const std::string_view part = text.substr(0, text.find(separator));
    text.remove_prefix(std::min(text.size(), part.size() + 1));
    return part;
}

template <class Convert>
auto Text_Values(const DICOM_Attribute& attribute, Convert convert) {
    std::string_view text = Text_Of(attribute);
    const auto count = static_cast<size_t>(std::ranges::count(text, '\\')) + 1;
    std::vector<decltype(convert(text))> values;
    values.reserve(count);
    while (values.size() < count) values.push_back(convert(Take_Until(text, '\\')));
    return values;
}

template <class Result, class Stored>
std::vector<Result> Binary_Values(const DICOM_Attribute& attribute) {
    const Bytes bytes = attribute.bytes();
    std::vector<Result> values(attribute.data.size() / sizeof(Stored));
    for (size_t index = 0; index < values.size(); ++index) {
        values[index] = static_cast<Result>(bytes.get<Stored>(static_cast<int64_t>(index * sizeof(Stored))));
    }
    return values;
}

template <class Stored>
std::vector<float> Whole_Floats(const DICOM_Attribute& attribute) {
    if (attribute.data.size() % sizeof(Stored) != 0) return {};
    return Binary_Values<float, Stored>(attribute);
}

const char* Date_Template(size_t length) {
    switch (length) {
        case 6: return "yymmdd";
        case 8: return "yyyymmdd";
        case 10: return "yyyy.mm.dd";
        default: return "";
    }
}

std::optional<Pelm_Time> Time_Of_Date_Time(std::string_view text) {
    text = text.substr(0, text.find_first_of("+- \\"));  // the offset from UTC, padding or a further value
    if (Has_At(text, 4, '.') || text.size() <= Date_Digits) return std::nullopt;
    // The time is written as a TM is, and read as one: a leap second stays in its day, a malformed field is refused.
    Pelm_Time time;
    if (!Pelm_Time_Set_Str(time, text.substr(Date_Digits, Longest_Date_Or_Time), "hhmmss.ffffff")) return std::nullopt;
    return time;
}

std::optional<Pelm_Time> Time_As_Text(std::string_view text) {
    const bool separated = Has_At(text, 2, ':') || Has_At(text, 2, '.');
    Pelm_Time time;
    if (!Pelm_Time_Set_Str(time, text.substr(0, Longest_Date_Or_Time), separated ? "hh:mm:ss.ffff" : "hhmmss.ffffff")) {
        return std::nullopt;
    }
    return time;
}

Pelm_Name Name_Of(std::string_view text) {
    std::array<std::string_view, 4> parts;
    for (auto& part : parts) part = Take_Until(text, '^');
    Pelm_Name name;
    Make_Pelm_Name(name, parts[0], parts[1], parts[2], parts[3], text);
    return name;
}

}  // namespace

std::optional<Pelm_Date> NEMA_Read_Value_Date(Window_Handle context, const DICOM_Attribute& attribute, VR vr) {
    vr = Chosen_VR(attribute, vr);
    if (!Begin_Read(context, attribute, vr, Date_VRs, "DA,DT")) return std::nullopt;

    std::string_view text = Text_Of(attribute);
    if (vr == VR::DA) text = text.substr(0, text.find('\\'));  // of several dates, the first
    size_t width = text.size();
    if (vr == VR::DT) width = Has_At(text, 4, '.') ? Longest_Date_Or_Time : Date_Digits;
    Pelm_Date date;
    if (!Pelm_Date_Set_Str(date, text.substr(0, width), Date_Template(width))) return std::nullopt;
    return date;
}

std::optional<Pelm_Time> NEMA_Read_Value_Time(Window_Handle context, const DICOM_Attribute& attribute, VR vr) {
    vr = Chosen_VR(attribute, vr);
    if (!Begin_Read(context, attribute, vr, Time_VRs, "DT,TM")) return std::nullopt;
    return vr == VR::DT ? Time_Of_Date_Time(Text_Of(attribute)) : Time_As_Text(Text_Of(attribute));
}

std::vector<Pelm_Name> NEMA_Read_Value_Name(Window_Handle context, const DICOM_Attribute& attribute, VR vr) {
    if (!Begin_Read(context, attribute, Chosen_VR(attribute, vr), Name_VRs, "PN") || attribute.data.empty()) return {};
    return Text_Values(attribute, Name_Of);
}

std::vector<std::string> NEMA_Read_Value_String(Window_Handle context, const DICOM_Attribute& attribute, VR vr) {
    vr = Chosen_VR(attribute, vr);
    const bool whole = Is_One_Of(vr, Whole_Text_VRs);
    const auto accepted = whole ? std::span<const VR>(Whole_Text_VRs) : std::span<const VR>(Split_Text_VRs);
    if (!Begin_Read(context, attribute, vr, accepted, "AE,AS,CS,LO,LT,SH,ST,UI,UT")) return {};
    const auto value = NEMA_Load_Value(context, attribute);
    if (!value) return {};

    if (!whole) return Text_Values(**value, [](std::string_view text) { return std::string(text); });
    return {std::string(Text_Of(**value))};
}

std::vector<int32_t> NEMA_Read_Value_Int(Window_Handle context, const DICOM_Attribute& attribute, VR vr) {
    vr = Chosen_VR(attribute, vr);
    if (vr == VR::RT) vr = VR_For_Length(attribute.length);
    if (!Begin_Read(context, attribute, vr, Int_VRs, "DS,IS,US,UH,UL,SS,SL")) return {};
    const auto value = NEMA_Load_Value(context, attribute);
    if (!value) return {};

    switch (vr) {
        case VR::DS:
            return Text_Values(**value, [](std::string_view text) { return Saturate<int32_t>(DS_To_Double(text)); });
        case VR::IS: return Text_Values(**value, To_Int);
        case VR::SS:
        case VR::OW: return Binary_Values<int32_t, int16_t>(**value);
        case VR::US:
        case VR::UH: return Binary_Values<int32_t, uint16_t>(**value);
        default: return Binary_Values<int32_t, int32_t>(**value);
    }
}

std::vector<float> NEMA_Read_Value_Float(Window_Handle context, const DICOM_Attribute& attribute, VR vr) {
    vr = Chosen_VR(attribute, vr);
    if (!Begin_Read(context, attribute, vr, Float_VRs, "IS,DS,FL,FD")) return {};
    const auto value = NEMA_Load_Value(context, attribute);
    if (!value) return {};

    switch (vr) {
        case VR::DS:
            return Text_Values(**value, [](std::string_view text) { return static_cast<float>(DS_To_Double(text)); });
        case VR::IS:
            return Text_Values(**value, [](std::string_view text) { return static_cast<float>(To_Int(text)); });
        case VR::FL: return Whole_Floats<float>(**value);
        default: return Whole_Floats<double>(**value);
    }
}

std::optional<Bytes> NEMA_Read_Value_Buffer(Window_Handle context, const DICOM_Attribute& attribute, VR vr) {
    if (!Begin_Read(context, attribute, Chosen_VR(attribute, vr), Buffer_VRs, "OB or OW")) return std::nullopt;
    const auto value = NEMA_Load_Value(context, attribute);
    if (!value) return std::nullopt;
    const auto bytes = (*value)->bytes().span();
    return Bytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), Byte_Order_Of((*value)->mode));
}

}  // namespace pelm
