#include "dicom_reader/value.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "dicom/decimal_comma.h"
#include "dicom/read_value.h"
#include "dicom/value_source.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr DICOM_Tag Code_Value_Tag = 0x00080100;
constexpr DICOM_Tag Coding_Scheme_Tag = 0x00080102;
constexpr DICOM_Tag Code_Meaning_Tag = 0x00080104;

/// Whether each text of a list is a number, a last empty one after a backslash aside. Read in place: positions are
/// read for every frame.
bool All_Are_Numbers(std::string_view list) {
    if (list.empty()) return true;
    const auto count = static_cast<size_t>(std::ranges::count(list, '\\')) + 1;
    for (size_t index = 0; index < count; ++index) {
        const size_t end = std::min(list.find('\\'), list.size());
        const std::string_view text = Trim(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
        if (index + 1 == count && count > 1 && text.empty()) break;
        if (!DS_Parse(text)) return false;
    }
    return true;
}

}  // namespace

std::string Element_Value::text() const {
    if (!attribute_.items.empty()) return {};
    const auto value = NEMA_Load_Value(context_, attribute_);
    return value ? std::string(Trim((*value)->data.c_str())) : std::string();
}

std::vector<std::string> Element_Value::texts() const {
    const std::string all = text();
    if (all.empty()) return {};
    std::vector<std::string> values;
    for (const std::string_view value : Split(all, '\\')) values.emplace_back(Trim(value));
    return values;
}

std::vector<double> Element_Value::numbers() const {
    const VR vr = attribute_.effective_vr();
    if (vr == VR::DS || vr == VR::FL || vr == VR::FD) {
        // A text that is no number ("NaN", "Inf", none between two backslashes) states no value, so neither does
        // the list: read as 0, it would place or scale an image where the file says nothing. A backslash at the end
        // is a writer's stray delimiter, read as before.
        if (vr == VR::DS && !All_Are_Numbers(text())) return {};
        const std::vector<float> reals = NEMA_Read_Value_Float(context_, attribute_);
        if (!std::ranges::all_of(reals, [](float real) { return std::isfinite(real); })) return {};
        return {reals.begin(), reals.end()};
    }
    std::vector<double> values;
    for (const int32_t whole : NEMA_Read_Value_Int(context_, attribute_)) {
        if (vr == VR::AT) {
            values.push_back(std::rotl(static_cast<uint32_t>(whole), 16));  // the group comes first
        } else {
            values.push_back(vr == VR::UL ? static_cast<double>(static_cast<uint32_t>(whole)) : whole);
        }
    }
    return values;
}

std::optional<double> Element_Value::number() const {
    const std::vector<double> values = numbers();
    return values.empty() ? std::nullopt : std::optional(values.front());
}

Buffer Element_Value::words() const {
    const auto value = NEMA_Load_Value(context_, attribute_);
    if (!value) return {};
    Buffer words((*value)->bytes().span());
    Reorder_Fields(words.writable(), sizeof(uint16_t), Byte_Order_Of((*value)->mode));
    return words;
}

void Element_Value::store(std::string& field) const {
    if (std::string value = text(); !value.empty()) field = std::move(value);
}

void Element_Value::store(std::vector<std::string>& field) const {
    if (std::vector<std::string> values = texts(); !values.empty()) field = std::move(values);
}

void Element_Value::store(Pelm_Date& field) const {
    if (auto date = NEMA_Read_Value_Date(context_, attribute_)) field = std::move(*date);
}

void Element_Value::store(Pelm_Time& field) const {
    if (auto time = NEMA_Read_Value_Time(context_, attribute_)) field = std::move(*time);
}

void Element_Value::store(Pelm_Name& field) const {
    // Of several people the first, and of the ways to write a name (letters, ideograms, sounds) the first that is
    // given.
    const std::string all = text();
    const auto forms = Split_Words(std::string_view(all).substr(0, all.find('\\')), "=");
    if (forms.empty()) return;
    DICOM_Attribute first;
    first.set_value(std::string(forms.front()));
    const std::vector<Pelm_Name> names = NEMA_Read_Value_Name(context_, first, VR::PN);
    if (!names.empty() && names.front().defined != 0) field = names.front();
}

void Element_Value::store(Coded_Entry& field) const {
    if (items().empty()) return;
    Store_From(context_, items().front(), Code_Value_Tag, field.code_value);
    Store_From(context_, items().front(), Coding_Scheme_Tag, field.coding_scheme);
    Store_From(context_, items().front(), Code_Meaning_Tag, field.code_meaning);
}

void Element_Value::store(Buffer& field) const {
    if (Buffer value = words(); !value.empty()) field = std::move(value);
}

const Attribute_List* First_Item(const Attribute_List& list, DICOM_Tag sequence) {
    const DICOM_Attribute* attribute = DICOM_Attribute_Find(list, sequence);
    return attribute && !attribute->items.empty() ? &attribute->items.front() : nullptr;
}

}  // namespace pelm
