#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "dicom/attribute.h"
#include "foundation/date_time.h"
#include "foundation/name.h"
#include "foundation/numbers.h"
#include "image/codes.h"
#include "image/format_code.h"

namespace pelm {

/// Warnings show these numbers, and an expression takes the largest among its operands.
enum class Rules_Value_Type : int {
    None = 0,
    Truth = 1,  ///< the value of a sub-condition
    Text = 2,
    Int8 = 3,
    UInt8 = 4,
    Int16 = 5,
    UInt16 = 6,
    Int32 = 7,
    UInt32 = 8,
    Float = 9,
    Name = 10,
    Date = 11,
    Time = 12,
    Format = 15,
    Scan_Type = 16,
    Modality = 17,
    Attribute = 18,
    Flags = 19,
};

/// A text that may be missing, which is not the same as empty.
using Rules_Text = std::optional<std::string>;

/// A top-level attribute of a record. It is looked up at each use, so that reading it copies no shared tree. An
/// earlier action may have deleted it, and then there is none to read or write.
class Rules_Attribute {
public:
    Rules_Attribute(Shared_Attributes& tree, DICOM_Tag tag) : tree_(tree), tag_(tag) {}

    const DICOM_Attribute* read() const { return DICOM_Attribute_Find(tree_.get().list(), tag_); }

    // Each does nothing, and `replace` gives false, once the attribute is gone.
    bool replace(DICOM_Attribute value);
    void erase(Window_Handle context);  ///< and those of the same tag in its sequences

private:
    std::reference_wrapper<Shared_Attributes> tree_;
    DICOM_Tag tag_;
};

/// Where a `T` lives. Only a reference that is not const writes.
template <class T>
class Rules_Ref {
public:
    using Seen = T;

    explicit Rules_Ref(T& place) : place_(place) {}

    const T& read() const { return place_; }
    T& writable() { return place_; }
    void write(T value) { place_.get() = std::move(value); }

private:
    std::reference_wrapper<T> place_;
};

/// A whole-number field that the language sees with the other sign, as its bits stand.
template <class Seen_As, class Field>
class Rules_Resigned {
public:
    using Seen = Seen_As;

    explicit Rules_Resigned(Field& field) : field_(field) {}

    Seen read() const { return static_cast<Seen>(field_.get()); }
    void write(Seen number) { field_.get() = static_cast<Field>(number); }

private:
    std::reference_wrapper<Field> field_;
};

/// What an operand stands for: a place in the record, a global, or a value of its own. It writes only when it is not
/// const, and it is not copied, so that a const one cannot pass on its write access either.
class Rules_Value {
public:
    /// A field of the record, or a global.
    template <class T>
    static Rules_Value At(T& variable) {
        return Rules_Value(Rules_Ref<T>(variable));
    }

    /// A field of the record that the language sees as a `Seen`, of the same size and the other sign.
    template <class Seen, class Field>
    static Rules_Value Seen_As(Field& field) {
        return Rules_Value(Rules_Resigned<Seen, Field>(field));
    }

    /// A literal or a computed value, which lives as long as the result.
    template <class T>
    static Rules_Value Holding(T value) {
        auto slot = std::make_shared<T>(std::move(value));
        Rules_Value result{Rules_Ref<T>(*slot)};
        result.slot_ = std::move(slot);
        return result;
    }

    static Rules_Value Name_Part(Pelm_Name& name, std::string Pelm_Name::*part);
    static Rules_Value Birth_Date(Pelm_Date& date);

    Rules_Value(Rules_Value&&) = default;
    Rules_Value& operator=(Rules_Value&&) = default;

    Rules_Value_Type type() const;

    /// Null unless the value is a `T`.
    template <class T>
    const T* get() const {
        const auto* place = std::get_if<Rules_Ref<T>>(&place_);
        return place ? &place->read() : nullptr;
    }
    template <class T>
    T* get() {
        auto* place = std::get_if<Rules_Ref<T>>(&place_);
        return place ? &place->writable() : nullptr;
    }

    /// Of a text; none for the other types. In a record an empty text is a missing one.
    Rules_Text text() const;
    void set_text(Rules_Text text);

    /// Of an integer, a code or flags; none for the other types. Setting it keeps the low bits.
    std::optional<int64_t> integer() const;
    void set_integer(int64_t number);

    Date_Kind date_kind() const { return date_kind_; }

private:
    using Place = std::variant<Rules_Ref<int64_t>, Rules_Ref<std::string>, Rules_Ref<Rules_Text>, Rules_Ref<char>,
                               Rules_Ref<int8_t>, Rules_Ref<uint8_t>, Rules_Ref<int16_t>, Rules_Ref<uint16_t>,
                               Rules_Ref<int32_t>, Rules_Ref<uint32_t>, Rules_Ref<float>, Rules_Ref<Pelm_Name>,
                               Rules_Ref<Pelm_Date>, Rules_Ref<Pelm_Time>, Rules_Ref<Format_Code>, Rules_Ref<Scan_Type>,
                               Rules_Ref<Modality>, Rules_Ref<Rules_Attribute>, Rules_Ref<Image_Flag>,
                               Rules_Resigned<int8_t, uint8_t>, Rules_Resigned<uint32_t, int32_t>>;

    explicit Rules_Value(Place place) : place_(place) {}

    Place place_;
    std::shared_ptr<void> slot_;
    Pelm_Name* whole_name_ = nullptr;  ///< of which the value is a part
    Date_Kind date_kind_ = Date_Kind::Ordinary;
};

// The rules run before a record's dates and times are converted from text, so that they can still change the template.
// They compute on converted copies.
Pelm_Date Rules_Checked(Pelm_Date date, Date_Kind kind = Date_Kind::Ordinary);
Pelm_Time Rules_Checked(Pelm_Time time);

/// Truncated toward zero; 0 for what 64 bits cannot hold.
inline int64_t Rules_Truncate(double number) { return Narrow<int64_t>(number).value_or(0); }

/// A date gives yyyymmdd and a time hhmmss. A name gives 0 and a warning for that line.
double Rules_Value_To_Double(const Rules_Value& value, int line);

enum class Text_Form { Display, DICOM };

/// None for a missing text or name. An attribute gives the text of its listing.
Rules_Text Rules_Value_To_Text(const Rules_Value& value, Text_Form form);

}  // namespace pelm
