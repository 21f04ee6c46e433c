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

/// The source of the data set being read. A deferred record takes it along when it enters a list through
/// `DICOM_Attribute_Insert` or `DICOM_Attribute_Format`, so the file reader may clear it after that.
extern std::shared_ptr<const NEMA_Source> NEMA_Source_Input;

/// Gives a deferred record the current source, unless it has one.
inline void NEMA_Remember_Source(DICOM_Attribute& attribute) {
    if (attribute.is_deferred() && !attribute.source) attribute.source = NEMA_Source_Input;
}

/// Whether the record has a value in memory, after fetching a deferred one. A failed fetch leaves it deferred.
[[nodiscard]] bool NEMA_Load_Value(Window_Handle context, const DICOM_Attribute& attribute);

}  // namespace pelm
