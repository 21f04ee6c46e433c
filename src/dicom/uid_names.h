#pragma once

#include <string_view>

namespace pelm {

/// The display name of a known UID; empty for any other text.
std::string_view UID_Name(std::string_view uid);

}  // namespace pelm
