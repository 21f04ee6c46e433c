#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelm {

/// A person's name. An empty part is absent.
struct Pelm_Name {
    uint8_t defined = 0;  ///< how many of family, given and middle are present; 0 means that there is no name
    std::string family;
    std::string given;
    std::string middle;
    std::string prefix;
    std::string suffix;

    bool operator==(const Pelm_Name&) const = default;
};

/// Which name a free text begins with. A text with carets always has the family name first.
enum class Name_Order { Family_First = 0, Given_First = 3 };

/// Sets the parts that are not blank, each cut to 64 characters and tidied; the others stay as they are.
void Make_Pelm_Name(Pelm_Name& name, std::string_view family, std::string_view given = {}, std::string_view middle = {},
                    std::string_view prefix = {}, std::string_view suffix = {});

/// Parses "SMITH^JOHN^A", "SMITH, J.R." or "Dr JOHN A SMITH". A name that is already defined is kept.
void Make_Pelm_Name_From_Str(Pelm_Name& name, std::string_view text, Name_Order order = Name_Order::Family_First);

/// The same for a field of a header: at most the first `width` characters of `text` count.
void Make_Pelm_Name_From_Field(Pelm_Name& name, size_t width, std::string_view text,
                               Name_Order order = Name_Order::Family_First);

// An undefined name gives the empty text.
std::string Pelm_Name_To_DICOM(const Pelm_Name& name);            ///< "SMITH^JOHN^A^DR"
std::string Pelm_Name_To_Str(const Pelm_Name& name);              ///< "DR SMITH, JOHN A"
std::string Pelm_Name_To_Str_Comma(const Pelm_Name& name);        ///< the same, but "SMITH," without a given name
std::string Pelm_Name_To_Str_Given_First(const Pelm_Name& name);  ///< "DR JOHN A SMITH"

/// Unlike assignment this merges: the target keeps the parts that the source lacks.
void Pelm_Name_Copy(Pelm_Name& target, const Pelm_Name& source);
void Pelm_Name_Free(Pelm_Name& name);
void Pelm_Name_Swap(Pelm_Name& a, Pelm_Name& b);

/// Orders by family name, then given name, without regard to case. What is missing comes first: the result is
/// -1000 or 1000 for an undefined name, -100 or 100 for a missing family name, -10 or 10 for a missing given name.
int Pelm_Name_Compare(const Pelm_Name& a, const Pelm_Name& b);

}  // namespace pelm
