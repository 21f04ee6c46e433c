#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dicom/attribute.h"

namespace pelm {

/// Where the long values of a data set can be read later: a memory buffer or, without one, a file.
struct NEMA_Source {
    std::string path{};
    std::optional<Bytes> memory{};
};

/// Whether the record has a value in memory, after fetching a deferred one. A failed fetch leaves it deferred.
[[nodiscard]] bool NEMA_Load_Value(Window_Handle context, const DICOM_Attribute& attribute);

}  // namespace pelm
