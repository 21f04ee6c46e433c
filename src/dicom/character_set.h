#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/window_handle.h"

// The character sets that Specific Character Set (0008,0005) names, and the conversion of texts written in them to
// UTF-8.

namespace pelm {

/// Where a set's characters stand: bytes 0x21 to 0x7E (G0) or 0xA1 to 0xFE (G1).
enum class Code_Element_Place : uint8_t { G0, G1 };

/// How a set's characters are handed to the converter.
enum class Code_Bytes : uint8_t {
    As_Written,
    High_Bit_Set,        ///< two G0 bytes, as the extended-UNIX form has them
    After_Single_Shift,  ///< the same, after its single shift 3
};

/// One graphic character set, and the escape sequence that designates it.
struct Code_Element {
    std::string_view escape;  ///< after ESC
    Code_Element_Place place = Code_Element_Place::G0;
    const char* encoding = nullptr;  ///< the C library's name; none for ASCII
    uint8_t width = 1;               ///< bytes per character
    Code_Bytes bytes = Code_Bytes::As_Written;
    /// Shift_JIS: a lead byte takes the byte after it, whatever its value, and the two make one character.
    bool lead_bytes = false;
};

/// The sets of one data set's texts.
class DICOM_Character_Set {
public:
    /// The default repertoire: texts stay as they are written.
    DICOM_Character_Set() = default;

    /// From the value of (0008,0005). An unknown term gives a warning, and Latin-1 in its place.
    static DICOM_Character_Set From_Value(Window_Handle context, std::string_view value);

    /// Whether texts are converted at all.
    bool Converts() const { return whole_ != nullptr || g1_ != nullptr || code_extensions_; }

    /// The text in UTF-8. A person's name returns to the first set after each '^' and '='.
    std::string To_UTF8(std::string_view text, bool person_name) const;

    bool operator==(const DICOM_Character_Set&) const = default;

private:
    std::string From_Extensions(std::string_view text, bool person_name) const;

    const char* whole_ = nullptr;  ///< a set that is not built on code elements: the whole text converts through it
    const Code_Element* g0_ = nullptr;
    const Code_Element* g1_ = nullptr;
    bool code_extensions_ = false;  ///< escape sequences switch sets within a text
};

}  // namespace pelm
