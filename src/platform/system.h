#pragma once

#include <optional>
#include <string>

namespace pelm {

/// Nothing when it is not defined.
std::optional<std::string> Environment_Variable(const char* name);

/// Empty when the system does not tell.
std::string Computer_Name();

struct System_Version {
    std::string name;     ///< "Linux"
    std::string release;  ///< "6.1.0-18-amd64"
    std::string machine;  ///< "x86_64"
};

/// After a failure, `Last_Error` says why.
std::optional<System_Version> System_Version_Get();

}  // namespace pelm
