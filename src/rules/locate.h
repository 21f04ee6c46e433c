#pragma once

#include <optional>
#include <string_view>

#include "foundation/message.h"
#include "rules/value.h"

namespace pelm {

struct Image_Header;

/// The variable, tag, quoted text or number that a token stands for. A tag that the dictionary knows and the record
/// lacks is added to the record, without a value.
std::optional<Rules_Value> Rules_Locate(Window_Handle context, std::string_view token, Image_Header& ima);

}  // namespace pelm
