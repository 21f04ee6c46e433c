#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "formats/common/text_header.h"
#include "foundation/numbers.h"
#include "image/image_header.h"

// From the keywords of a text header to the fields of a record.

namespace pelm {

/// What the row of a keyword table works on. A reader derives from it to keep more from line to line.
struct Header_Entry {
    Header_Entry(Window_Handle log, Image_Header& record) : context(log), ima(record) {}

    template <class T = int32_t>
    T Int() const {
        return Saturate<T>(Parse_Int(value).value_or(0));
    }
    float Real() const { return To_Float(value); }

    /// Refuses the file unless the step, which gives its own message, succeeded.
    void Require(bool succeeded) { refused = refused || !succeeded; }

    // These store the value, or refuse one that the field cannot hold.
    void Set_Size(uint16_t& dimension);  ///< one of the four of `ima`
    void Set_Offset(int32_t& field, int32_t unit = 1);

    Window_Handle context;
    Image_Header& ima;
    std::string_view value;
    bool refused = false;
};

using Header_Keyword = Keyword<Header_Entry&>;

/// A word that a header has for a type of pixel.
struct Named_Pixel_Type {
    std::string_view key;
    uint16_t bits;
    bool is_signed = false;
    Pixel_Kind kind = Pixel_Kind::Integer;
};

void Image_Set_Pixel_Type(Image_Header& ima, const Named_Pixel_Type& type);

/// Reads a header that the pixels follow at once: little-endian axial slices, placed by their bottom row, unless
/// `parse` says otherwise. That leaves the input at the first pixel. The file's name gives the series number.
[[nodiscard]] bool Read_Attached_Volume(Window_Handle context, Image_Header& ima,
                                        bool (*parse)(Window_Handle, Input&, Image_Header&),
                                        std::source_location where = std::source_location::current());

/// The words between separators. Those inside double quotes do not separate, and the quotes stay in the word.
/// A NUL ends its word, or the line when it stands between words.
std::vector<std::string_view> Split_Quoted_Words(std::string_view line, std::string_view separators);

/// The first letter, or 'O' for "Unknown".
char Sex_From_Text(std::string_view text);

/// The last run of digits in a file's name, or 0: "scan12b" is series 12.
int32_t Series_Number_From_Name(std::string_view name);

void Report_Unknown_Keyword(Window_Handle context, std::string_view key, const char* header_name);

/// Refuses a header that has not given columns, rows and bits.
[[nodiscard]] bool Require_Size_And_Type(Window_Handle context, const Image_Header& ima, const char* header_name);

// ---- Headers of "key:value" words, as RAW and IGB have them ----

struct Commented_Line {
    std::string_view words;
    std::string comment;  ///< with its marker; empty when no text follows that
};

/// Cuts a line at the first of these markers, and dumps the comment.
Commented_Line Take_Comment(Window_Handle context, std::string_view line, std::string_view markers = "*#");

/// Keeps a comment, less its marker, in the record's next place for one. Once they are all used it is dropped.
void Add_Comment(Image_Header& ima, size_t& places_used, std::string_view comment);

/// The sizes, spacings, extents, position and directions, for which both have the same keys; null for another key.
const Header_Keyword* Find_Geometry_Keyword(std::string_view key);

}  // namespace pelm
