#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <vector>

#include "dicom/attribute.h"
#include "foundation/numbers.h"
#include "image/image_header.h"

namespace pelm {

/// The value of an attribute in whatever type a field wants, from whichever VR the file has used.
class Element_Value {
public:
    Element_Value(Window_Handle context, const DICOM_Attribute& attribute) : context_(context), attribute_(attribute) {}

    Window_Handle context() const { return context_; }
    const std::vector<Attribute_List>& items() const { return attribute_.items; }

    /// All of it, without padding; several values stay joined by backslashes.
    std::string text() const;
    std::vector<std::string> texts() const;

    /// None unless all are finite.
    std::vector<double> numbers() const;
    std::optional<double> number() const;

    /// The bytes, as 16-bit words in the machine's order.
    Buffer words() const;

    // Each replaces the field, unless the attribute is empty or its value of no use.
    void store(std::string& field) const;
    void store(std::vector<std::string>& field) const;
    void store(Pelm_Date& field) const;
    void store(Pelm_Time& field) const;
    void store(Pelm_Name& field) const;
    void store(Coded_Entry& field) const;  ///< from the first item of a code sequence
    void store(Buffer& field) const;

    template <class Number>
    requires std::is_arithmetic_v<Number>
    void store(Number& field) const {
        if (const auto value = number()) field = As<Number>(*value);
    }

    template <class Number>
    void store(std::vector<Number>& field) const {
        const std::vector<double> values = numbers();
        if (values.empty()) return;
        field.resize(values.size());
        std::ranges::transform(values, field.begin(), As<Number>);
    }

    template <class Number, size_t Count>
    void store(std::array<Number, Count>& field) const {
        const std::vector<double> values = numbers();
        if (values.size() == Count) std::ranges::transform(values, field.begin(), As<Number>);
    }

private:
    template <class Number>
    static Number As(double value) {
        if constexpr (std::floating_point<Number>) {
            return static_cast<Number>(value);
        } else if constexpr (std::same_as<Number, bool>) {
            return value != 0;
        } else {
            return Saturate<Number>(value < 0 ? value - 0.5 : value + 0.5);
        }
    }

    Window_Handle context_;
    const DICOM_Attribute& attribute_;
};

/// The first item of the sequence with that tag, or null.
const Attribute_List* First_Item(const Attribute_List& list, DICOM_Tag sequence);

/// Stores the value of the attribute with that tag, if the list has it.
template <class Field>
void Store_From(Window_Handle context, const Attribute_List& list, DICOM_Tag tag, Field& field) {
    if (const DICOM_Attribute* attribute = DICOM_Attribute_Find(list, tag))
        Element_Value(context, *attribute).store(field);
}

}  // namespace pelm
