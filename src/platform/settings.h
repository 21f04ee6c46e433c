#pragma once

#include <optional>
#include <string>
#include <string_view>

// The settings store: named texts under keys that nest with '/'. Writing goes to the user's own store,
// $XDG_CONFIG_HOME/Pelmarinth/settings.ini; reading falls back on the machine's, below /etc/xdg.
// The empty name is a key's default value. After a failure, `Last_Error` says why.

namespace pelm {

/// A key exists while there is a value in or below it.
bool Settings_Key_Exists(std::string_view key);

std::optional<std::string> Settings_Get(std::string_view key, std::string_view name);

[[nodiscard]] bool Settings_Set(std::string_view key, std::string_view name, std::string_view value);

}  // namespace pelm
