#include "rules/value.h"

#include <cmath>
#include <type_traits>

#include "dicom/attribute_listing.h"
#include "foundation/format.h"
#include "foundation/strings.h"
#include "image/names.h"
#include "rules/warnings.h"

namespace pelm {
namespace {

using Type = Rules_Value_Type;

// clang-format off
template <class T> constexpr Type Type_Of = Type::None;
template <> constexpr Type Type_Of<int64_t> = Type::Truth;
template <> constexpr Type Type_Of<std::string> = Type::Text;
template <> constexpr Type Type_Of<Rules_Text> = Type::Text;
template <> constexpr Type Type_Of<char> = Type::Int8;
template <> constexpr Type Type_Of<int8_t> = Type::Int8;
template <> constexpr Type Type_Of<uint8_t> = Type::UInt8;
template <> constexpr Type Type_Of<int16_t> = Type::Int16;
template <> constexpr Type Type_Of<uint16_t> = Type::UInt16;
template <> constexpr Type Type_Of<int32_t> = Type::Int32;
template <> constexpr Type Type_Of<uint32_t> = Type::UInt32;
template <> constexpr Type Type_Of<float> = Type::Float;
template <> constexpr Type Type_Of<Pelm_Name> = Type::Name;
template <> constexpr Type Type_Of<Pelm_Date> = Type::Date;
template <> constexpr Type Type_Of<Pelm_Time> = Type::Time;
template <> constexpr Type Type_Of<Format_Code> = Type::Format;
template <> constexpr Type Type_Of<Scan_Type> = Type::Scan_Type;
template <> constexpr Type Type_Of<Modality> = Type::Modality;
template <> constexpr Type Type_Of<Rules_Attribute> = Type::Attribute;
template <> constexpr Type Type_Of<Image_Flag> = Type::Flags;
// clang-format on

template <class T>
constexpr bool Is_Whole_Number = std::is_integral_v<T> || std::is_enum_v<T>;

/// Empty for an attribute that is gone.
std::string Listing_Text(const Rules_Value& value) {
    const DICOM_Attribute* attribute = value.get<Rules_Attribute>()->read();
    return attribute ? DICOM_Attribute_Value_String(*attribute).value_or("") : "";
}

/// The formatter would take a two-digit year of birth for one of this century.
Pelm_Date Date_To_Show(const Rules_Value& value) {
    const Pelm_Date& date = *value.get<Pelm_Date>();
    return value.date_kind() == Date_Kind::Birth ? Rules_Checked(date, Date_Kind::Birth) : date;
}

}  // namespace

bool Rules_Attribute::replace(DICOM_Attribute value) {
    if (!read()) return false;  // before making the tree writable, which may copy it
    DICOM_Attribute* place = DICOM_Attribute_Find(tree_.get().writable(), tag_);
    if (place) *place = std::move(value);
    return place != nullptr;
}

void Rules_Attribute::erase(Window_Handle context) {
    if (!read()) return;
    // As patterns, since a group or element FFFF would stand for any.
    const std::string group = String_Format("%04X", tag_ >> 16), element = String_Format("%04X", tag_ & 0xFFFF);
    DICOM_Sequence_Cursor cursor;
    DICOM_Attribute_Delete(context, cursor, tree_.get().writable(), group, element);
}

Rules_Value Rules_Value::Name_Part(Pelm_Name& name, std::string Pelm_Name::*part) {
    Rules_Value result = At(name.*part);
    result.whole_name_ = &name;
    return result;
}

Rules_Value Rules_Value::Birth_Date(Pelm_Date& date) {
    Rules_Value result = At(date);
    result.date_kind_ = Date_Kind::Birth;
    return result;
}

Rules_Value_Type Rules_Value::type() const {
    return std::visit([]<class Place>(const Place&) { return Type_Of<typename Place::Seen>; }, place_);
}

Rules_Text Rules_Value::text() const {
    if (const auto* text = get<Rules_Text>()) return *text;
    if (const auto* text = get<std::string>(); text && !text->empty()) return *text;
    return std::nullopt;
}

void Rules_Value::set_text(Rules_Text text) {
    if (auto* plain = get<std::string>()) *plain = text.value_or("");
    if (auto* optional = get<Rules_Text>()) *optional = std::move(text);
    if (whole_name_) Make_Pelm_Name(*whole_name_, {});  // sets no part, but counts them again
}

std::optional<int64_t> Rules_Value::integer() const {
    const auto read = []<class Place>([[maybe_unused]] const Place& place) -> std::optional<int64_t> {
        if constexpr (Is_Whole_Number<typename Place::Seen>) return static_cast<int64_t>(place.read());
        return std::nullopt;
    };
    return std::visit(read, place_);
}

void Rules_Value::set_integer(int64_t number) {
    const auto write = [&]<class Place>([[maybe_unused]] Place& place) {
        using Seen = typename Place::Seen;
        if constexpr (Is_Whole_Number<Seen>) place.write(static_cast<Seen>(number));
    };
    std::visit(write, place_);
}

Pelm_Date Rules_Checked(Pelm_Date date, Date_Kind kind) {
    Pelm_Date_Check(date, kind);
    return date;
}

Pelm_Time Rules_Checked(Pelm_Time time) {
    Pelm_Time_Check(time);
    return time;
}

double Rules_Value_To_Double(const Rules_Value& value, int line) {
    if (const auto number = value.integer()) return static_cast<double>(*number);
    switch (value.type()) {
        case Type::Text: return To_Double(value.text().value_or(""));
        case Type::Float: return *value.get<float>();
        case Type::Attribute: return To_Double(Listing_Text(value));
        case Type::Date: {
            const Pelm_Date date = Rules_Checked(*value.get<Pelm_Date>(), value.date_kind());
            return date.year * 10000 + date.month * 100 + date.day;
        }
        case Type::Time: {
            const Pelm_Time time = Rules_Checked(*value.get<Pelm_Time>());
            return time.hour * 10000 + time.minute * 100 + std::trunc(double{time.second});
        }
        default: Warn_Rule_Mismatch(Main_Window, line); return 0;
    }
}

Rules_Text Rules_Value_To_Text(const Rules_Value& value, Text_Form form) {
    const auto name_text = form == Text_Form::DICOM ? Pelm_Name_To_DICOM : Pelm_Name_To_Str;
    const auto date_time_text = form == Text_Form::DICOM ? Pelm_Date_Time_To_DICOM : Pelm_Date_Time_To_Str;
    switch (value.type()) {
        case Type::None:
        case Type::Truth: return std::nullopt;
        case Type::Text: return value.text();
        case Type::Float: return String_Format("%.4f", *value.get<float>());
        case Type::Flags: return String_Format("0x%04X", To_Number(*value.get<Image_Flag>()));
        case Type::Name: return value.get<Pelm_Name>()->defined ? name_text(*value.get<Pelm_Name>()) : Rules_Text();
        case Type::Date: return date_time_text(Date_To_Show(value), {});
        case Type::Time: return date_time_text({}, *value.get<Pelm_Time>());
        case Type::Format: return Image_Format_Name(*value.get<Format_Code>());
        case Type::Scan_Type: return Image_Type_Text(*value.get<Scan_Type>());
        case Type::Modality: return Image_Modality_Description(*value.get<Modality>());
        case Type::Attribute: return String_Trim(Listing_Text(value));
        default: return std::to_string(value.integer().value_or(0));
    }
}

}  // namespace pelm
