#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/program.h"

namespace pelm {

/// The conversion library's banner; nothing when a version other than its own is required.
std::optional<std::string> Pelm_Convert_Version(std::optional<std::string_view> required = std::nullopt);

/// Frees the data dictionary and the private dictionaries. They are rebuilt on demand.
void Pelm_Convert_Cleanup();

/// Releases what a value owns and leaves it empty.
template <class T>
void Convert_Free(T& value) {
    Util_Free(value);
}

}  // namespace pelm
