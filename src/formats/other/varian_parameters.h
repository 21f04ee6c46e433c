#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/input.h"
#include "image/image_header.h"
#include "rules/local_variables.h"

// The text files that go with a Varian image: the scanner's parameters, and the site's "Varian_rules.txt".

namespace pelm {

/// Longer words and values are cut.
inline constexpr size_t Varian_Longest_Word = 79;
inline constexpr size_t Varian_Longest_Line = 2047;

/// Which parameter goes into each variable of the conversion rules; empty for none.
struct Varian_Names {
    using Table = std::array<std::string, Local_Var_Count>;
    Table user_int;
    Table user_float;
    Table user_char;
};

/// Adds the lines of a rules file, such as "FLOAT_2 = tr", to the tables. There need not be such a file.
void Varian_Read_Rules(Window_Handle context, const std::string& path, Varian_Names& names);

/// Reads "procpar" or "studypar", as `title` says. After a fault, which is reported, what came before it stays.
void Varian_Read_Procpar(Input& input, const char* title, const Varian_Names& names, Image_Header& ima);

// For the parameters that an FDF header may hold too.

enum class Varian_Source { Parameter_File, FDF_Header };

/// Stores a value in all the variables that ask for this parameter.
void Varian_Set_Variables(Window_Handle context, const Varian_Names& names, std::string_view name,
                          std::string_view value, Varian_Source source);

void Varian_Set_Patient_Entry(Image_Header& ima, std::string_view text);
void Varian_Set_Patient_Position(Image_Header& ima, std::string_view text);

/// A line of the header dump; a star marks a parameter that was used.
void Varian_Dump_Line(Window_Handle context, bool used, const std::string& text);

}  // namespace pelm
