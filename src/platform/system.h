#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

/// The processors that this process may keep busy at once: those that the calling thread may run on, fewer where the
/// process's CPU quota allows less time than they give. At least 1. The affinity is asked each time, since a user may
/// change it while the program runs; the quota once.
size_t Usable_Processors();

/// The processors' worth of time that a quota in the form "quota period" (in microseconds) allows, rounded up; nothing
/// for "max" or a quota that is not a positive number.
std::optional<size_t> Quota_Processors(std::string_view quota_and_period);

}  // namespace pelm
