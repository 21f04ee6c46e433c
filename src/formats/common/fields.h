#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/date_time.h"
#include "foundation/name.h"
#include "foundation/numbers.h"
#include "foundation/vect.h"

// Moving header fields into a record.

namespace pelm {

/// A text that is already there stays: an earlier block or file said it first.
inline void Set_If_Empty(std::string& field, std::string_view text) {
    if (field.empty()) field = text;
}

/// The same for a date or a time, which `pattern` describes.
inline void Set_If_Empty(Pelm_Date& date, std::string_view text, std::string_view pattern) {
    if (!Is_Set(date)) Pelm_Date_Set_Str(date, text, pattern);
}
inline void Set_If_Empty(Pelm_Time& time, std::string_view text, std::string_view pattern) {
    if (!Is_Set(time)) Pelm_Time_Set_Str(time, text, pattern);
}

/// The number that a text starts with, for a 16-bit field.
inline uint16_t To_Count(std::string_view text) { return Saturate<uint16_t>(To_Int(text)); }

/// A person's name from a text field; one that is already defined stays.
inline void Set_Name(Pelm_Name& name, const Bytes& block, int64_t at, int width,
                     Name_Order order = Name_Order::Family_First) {
    Make_Pelm_Name_From_Field(name, static_cast<size_t>(width), block.text(at, width), order);
}

/// The same from parts that the header keeps apart.
inline void Set_Name_Parts(Pelm_Name& name, std::string_view family, std::string_view given = {}) {
    if (!name.defined) Make_Pelm_Name(name, family, given);
}

/// A date and its time from seconds since 1970.
inline void Set_Instant(Pelm_Date& date, Pelm_Time& time, int64_t seconds) {
    Pelm_Date_Set_Time(date, seconds);
    Pelm_Time_Set_Time(time, seconds);
}

/// Three consecutive numbers of type `T` as x, y and z.
template <class T = float>
Vect Vect_At(const Bytes& block, int64_t at) {
    constexpr int64_t Step = sizeof(T);
    return {block.get<T>(at), block.get<T>(at + Step), block.get<T>(at + 2 * Step)};
}

}  // namespace pelm
