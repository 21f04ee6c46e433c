#pragma once

#include <string>

#include "foundation/message.h"
#include "rules/tree.h"
#include "rules/value.h"

namespace pelm {

struct Image_Header;

/// An action is done even if it had to warn; only a SWAP fails.
enum class Action_Result { Rejected = -1, Failed = 0, Done = 1 };

Action_Result Rules_Action_Exec(Window_Handle context, const Rule_Action& action, Image_Header& ima);

/// What a message shows for one operand.
Rules_Text Rules_Message_Arg_Text(Window_Handle context, const std::string& token, Image_Header& ima, int line);

}  // namespace pelm
