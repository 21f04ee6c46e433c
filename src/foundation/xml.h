#pragma once

#include <optional>
#include <string>
#include <string_view>

// A scanner for the angle-bracket markup in the headers of dental formats. It is no parser: it knows no entities,
// comments or quoting, and compares plain text. A NUL or an empty tag ends the text.

namespace pelm {

struct XML_Tag {
    std::string_view text;  ///< what stands between the brackets; empty when there is no further tag
    size_t end;             ///< the offset just past the '>', or that of the end of the text
};

XML_Tag XML_Tag_Next(std::string_view text);

/// In the text that follows an opening tag, the offset just past its closing tag, or 0. The closing tag must repeat
/// the whole opening tag, so an element with attributes never closes.
size_t XML_Element_Length(std::string_view text, std::string_view tag);

/// The attributes of the first tag of this name, up to the first '/' even between quotes.
std::optional<std::string> XML_Tag_Find(std::string_view text, std::string_view name);

/// Whether a tag has exactly this text.
bool XML_Tag_Exists(std::string_view text, std::string_view tag);

/// The contents of all elements that open with exactly this tag, one after the other.
std::string XML_Element_Get(std::string_view text, std::string_view tag);

/// What follows the first '=' in the first tag that begins with `name`, up to the first '/' even between quotes.
std::optional<std::string> XML_Value_Get(std::string_view text, std::string_view name);

}  // namespace pelm
