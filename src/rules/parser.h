#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/message.h"
#include "rules/tree.h"

namespace pelm {

/// Of a rule line with its operators spaced; comments may be longer. This also bounds the nesting of expressions.
inline constexpr size_t Longest_Rule_Line = 1024;
inline constexpr int Deepest_Rule = 100;

/// `Pelm_Rules_Read` for the content of a file.
float Rules_Read_Text(Window_Handle context, std::string_view text);

// Nothing for tokens that are no condition or action; the caller warns.
std::optional<Rule_Cond> Rules_Read_Condition(Window_Handle context, int line, std::span<const std::string> tokens);
std::optional<Rule_Action> Rules_Read_Action(Window_Handle context, int line, std::span<const std::string> tokens);

/// Keeps a line for the listing, unless it is the one kept last.
void Rules_Comment_Add(std::string_view text, int line);
inline void Rules_Comment_Free() { Rule_Comments.clear(); }

inline void Rules_Set_Error_Line(int line) { Rule_Error_Line = line; }

}  // namespace pelm
