#pragma once

#include <cstdint>

#include "foundation/message.h"
#include "rules/tree.h"

namespace pelm {

struct Image_Header;

/// Not 0 when the condition holds. It is a number because the operators include arithmetic. A part that cannot be
/// evaluated is 0, with a warning.
int64_t Rules_Eval_Condition(Window_Handle context, const Rule_Cond& node, Image_Header& ima);

}  // namespace pelm
