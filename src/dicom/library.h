#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

/// The library's line for the trace banner; nothing if another version is required.
std::optional<std::string> DICOM_Version(std::optional<std::string_view> required = std::nullopt);

/// Frees every cache and registry of the library. All are rebuilt on demand.
void DICOM_Cleanup();

/// Gives back the memory of a buffer.
inline void DICOM_Free_Pointer(std::vector<uint8_t>& buffer) { buffer = std::vector<uint8_t>(); }

/// Resizes a buffer, which a size of 0 frees. A failure gives the memory-error message and leaves it as it was.
[[nodiscard]] bool DICOM_Buffer_Resize(std::vector<uint8_t>& buffer, int64_t size);

}  // namespace pelm
