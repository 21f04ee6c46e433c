#include "platform/shared_library.h"

#include <dlfcn.h>

namespace pelm {

std::optional<Shared_Library> Shared_Library::Open(const std::string& file) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::nullopt;
    return Shared_Library(handle);
}

void* Shared_Library::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace pelm
