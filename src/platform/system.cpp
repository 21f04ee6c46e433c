#include "platform/system.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "platform/system_error.h"

namespace pelm {

std::optional<std::string> Environment_Variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return value;
}

std::string Computer_Name() {
    utsname names{};
    return ::uname(&names) == 0 ? names.nodename : "";
}

std::optional<System_Version> System_Version_Get() {
    utsname names{};
    if (::uname(&names) == 0) return System_Version{names.sysname, names.release, names.machine};
    Last_Error_Set(System_Error::General_Failure);
    return std::nullopt;
}

}  // namespace pelm
