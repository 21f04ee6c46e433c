#pragma once

#include <cstdint>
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

/// A top-level attribute that a record has. It is looked up at each use, so that reading it copies no shared tree.
struct Rules_Attribute {
    Shared_Attributes* tree;
    DICOM_Tag tag;

    const DICOM_Attribute& read() const { return *DICOM_Attribute_Find(tree->list(), tag); }
    DICOM_Attribute& write() const { return *DICOM_Attribute_Find(tree->writable(), tag); }
};

/// What an operand stands for. Like a pointer, it gives write access even when it is const.
class Rules_Value {
public:
    /// A field of the record, or a global.
    template <class T>
    static Rules_Value At(T& variable) {
        return Rules_Value(&variable);
    }

    /// A literal or a computed value, which lives as long as the result.
    template <class T>
    static Rules_Value Holding(T value) {
        auto slot = std::make_shared<T>(std::move(value));
        Rules_Value result(slot.get());
        result.slot_ = std::move(slot);
        return result;
    }

    static Rules_Value Name_Part(Pelm_Name& name, std::string Pelm_Name::*part);
    static Rules_Value Birth_Date(Pelm_Date& date);

    Rules_Value_Type type() const;

    /// Null unless the value is a `T`.
    template <class T>
    T* get() const {
        const auto* place = std::get_if<T*>(&place_);
        return place ? *place : nullptr;
    }

    /// Of a text; none for the other types. In a record an empty text is a missing one.
    Rules_Text text() const;
    void set_text(Rules_Text text) const;

    /// Of an integer, a code or flags; none for the other types. Setting it keeps the low bits.
    std::optional<int64_t> integer() const;
    void set_integer(int64_t number) const;

    Date_Kind date_kind() const { return date_kind_; }

private:
    using Place = std::variant<int64_t*, std::string*, Rules_Text*, char*, int8_t*, uint8_t*, int16_t*, uint16_t*,
                               int32_t*, uint32_t*, float*, Pelm_Name*, Pelm_Date*, Pelm_Time*, Format_Code*,
                               Scan_Type*, Modality*, Rules_Attribute*, Image_Flag*>;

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
