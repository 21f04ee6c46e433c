#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/message.h"

// The field-by-field listing of a header, written at `Header_Dump_Level`. It costs nothing while that level is silent.

namespace pelm {

struct Field_Type {
    enum class Kind : uint8_t { Signed, Unsigned, Real, Real_IBM, Real_VAX, Text };
    Kind kind;
    int size;
};

/// Short names for the rows of a table: `using namespace field;`.
namespace field {
constexpr Field_Type I8{Field_Type::Kind::Signed, 1};
constexpr Field_Type U8{Field_Type::Kind::Unsigned, 1};
constexpr Field_Type I16{Field_Type::Kind::Signed, 2};
constexpr Field_Type U16{Field_Type::Kind::Unsigned, 2};
constexpr Field_Type I32{Field_Type::Kind::Signed, 4};
constexpr Field_Type U32{Field_Type::Kind::Unsigned, 4};
constexpr Field_Type F32{Field_Type::Kind::Real, 4};
constexpr Field_Type F64{Field_Type::Kind::Real, 8};
constexpr Field_Type F32_IBM{Field_Type::Kind::Real_IBM, 4};
constexpr Field_Type F32_VAX{Field_Type::Kind::Real_VAX, 4};
constexpr Field_Type Text(int width) { return {Field_Type::Kind::Text, width}; }
}  // namespace field

/// The names of the codes 0, 1, 2 and so on; null for a code without one.
using Code_Names = std::span<const char* const>;

/// The name of a code, or `unknown`.
const char* Code_Name(Code_Names names, int64_t code, const char* unknown = "?");

/// The same for codes that are too far apart for `Code_Names`.
struct Named_Code {
    int code;
    const char* name;
};
const char* Code_Name(std::span<const Named_Code> table, int64_t code, const char* unknown = "?");

/// The local time of a count of seconds since 1970, as "05 Mar 1999  10:20:05"; empty for 0.
std::string Time_Stamp_Text(int64_t seconds);

struct Dump_Field {
    int offset;
    Field_Type type;
    const char* label;

    /// printf conversions, each of which takes the next value of this type from the block: "%.1f x %.1f mm". The value
    /// is converted to suit, so no format is wrong for a type. Null gives "%d", "%g" or "%s".
    const char* format = nullptr;

    Code_Names names = {};  ///< what "%s" shows for an integer
    double scale = 1;       ///< multiplies a number before it is shown

    /// For a value that no format can show: gives its text, or nothing to leave the line out.
    using To_Text = std::optional<std::string> (*)(const Bytes& block, const Dump_Field& field);
    To_Text to_text = nullptr;
};

// Two such functions.

/// The name of the code; a code without one leaves the line out.
std::optional<std::string> Name_If_Known(const Bytes& block, const Dump_Field& field);

/// The `Time_Stamp_Text` of the field.
std::optional<std::string> Instant_Text(const Bytes& block, const Dump_Field& field);

struct Dump_Style {
    int label_width = 0;  ///< as printf's: negative pads on the right
    const char* before_label = MARK_BLACK;
    const char* before_value = " " MARK_BLUE;
};

/// Whether the dump goes anywhere, for lines that are costly to make.
bool Dump_Wanted();

/// Lowers `Header_Dump_Level` while it lives, for what repeats with every frame.
class Lowered_Dump {
public:
    explicit Lowered_Dump(int steps);
    ~Lowered_Dump();
    Lowered_Dump(const Lowered_Dump&) = delete;
    Lowered_Dump& operator=(const Lowered_Dump&) = delete;

private:
    Level before_;
};

/// A whole listing: "------ ------ <name> Header ------ ------", the fields and the closing rule.
void Header_Dump(Window_Handle context, const char* name, const Bytes& block, std::span<const Dump_Field> fields,
                 const Dump_Style& style = {});

// Its pieces, for a listing that differs.
void Dump_Heading(Window_Handle context, std::string_view text);
void Dump_Rule(Window_Handle context);

/// Leaves out the fields that the block does not hold: listing a header never refuses it.
void Dump_Table(Window_Handle context, const Bytes& block, std::span<const Dump_Field> fields,
                const Dump_Style& style = {});

/// One line for a value that is not a plain field.
[[gnu::format(printf, 4, 5)]] void Dump_Value(Window_Handle context, const Dump_Style& style, std::string_view label,
                                              const char* format, ...);

/// "<key> : <value>", the line of a text header.
void Dump_Key_Value(Window_Handle context, std::string_view key, std::string_view value, int key_width = 15);

}  // namespace pelm
