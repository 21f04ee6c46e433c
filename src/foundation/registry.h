#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The program's entries in the settings store (platform/settings.h).

namespace pelm {

/// The folder, with a final '/', in which a program is registered as installed. That it has no registration is only
/// traced: the caller then takes `Installation_Folder`.
std::optional<std::string> Registry_Get_Path(const std::string& program);

// Values under the product's own key. Failures are reported as warnings.
std::optional<int32_t> Registry_Get_Value_Int(const std::string& key, const std::string& name);
std::optional<std::string> Registry_Get_Value_String(const std::string& key, const std::string& name);
[[nodiscard]] bool Registry_Set_Value_Int(const std::string& key, const std::string& name, int32_t value);
[[nodiscard]] bool Registry_Set_Value_String(const std::string& key, const std::string& name, const std::string& value);

}  // namespace pelm
