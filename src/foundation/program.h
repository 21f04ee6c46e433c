#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelm {

// Who the program is and where it lives. It sets these at start-up; until then they are empty.
extern std::string Prog_Name;
extern std::string Prog_Version;
extern std::string Prog_Build_Code;
extern std::string Prog_Date;
extern std::string Inst_Path;         ///< the installation folder, with its final '/'
extern std::string Application_Path;  ///< the per-user folder, with its final '/'

/// 1 on a system of the NT family, 0 on another, -1 after reporting that the system does not tell. It asks only once.
int System_Is_NT();

/// The foundation library's banner; nothing when a version other than its own is required.
std::optional<std::string> Pelm_Util_Version(std::optional<std::string_view> required = std::nullopt);

/// The foundation library's share of the shut-down. It has nothing to release.
inline void Pelm_Util_Cleanup() {}

/// Releases what a value owns and leaves it empty.
template <class T>
void Util_Free(T& value) {
    [[maybe_unused]] const T released = std::move(value);
    value = T();
}

}  // namespace pelm
