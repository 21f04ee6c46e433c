#pragma once

#include <span>
#include <string>

#include "foundation/message.h"
#include "rules/value.h"

// The arithmetic of actions. It has no precedence and groups from the right; what cannot be computed is 0, with a
// warning for `line`.

namespace pelm {

struct Image_Header;

struct Rules_Number {
    double value = 0;
    Rules_Value_Type type = Rules_Value_Type::None;  ///< the largest among the operands
};

Rules_Number Rules_Eval_Expression(Window_Handle context, std::span<const std::string> tokens, Image_Header& ima,
                                   int line);

/// One token, which may be a sub-expression.
Rules_Number Rules_Eval_Operand(Window_Handle context, const std::string& token, Image_Header& ima, int line);

}  // namespace pelm
