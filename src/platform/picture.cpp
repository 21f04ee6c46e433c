#include "platform/picture.h"

#include <dlfcn.h>

#include "platform/folders.h"
#include "platform/qt/picture_module.h"

namespace pelm {
namespace {

/// Null when the module is missing. It stays loaded, as the libraries that it stands on cannot be unloaded.
const Picture_Decoders* Decoders() {
    static const Picture_Decoders* const decoders = []() -> const Picture_Decoders* {
        void* module = dlopen((Library_Folder() + Picture_Module_File).c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto get =
            module ? reinterpret_cast<decltype(&pelm_picture_decoders)>(dlsym(module, "pelm_picture_decoders"))
                   : nullptr;
        return get ? get() : nullptr;
    }();
    return decoders;
}

}  // namespace

std::optional<Picture_Size> Picture_Measure(std::span<const uint8_t> file) {
    const Picture_Decoders* decoders = Decoders();
    return decoders ? decoders->measure(file) : std::nullopt;
}

Picture_Outcome Picture_Decode(std::span<const uint8_t> file, Picture_Size size, std::span<uint8_t> rgba) {
    const Picture_Decoders* decoders = Decoders();
    if (!decoders) return {false, "the picture decoders are not installed"};
    return decoders->decode(file, size, rgba);
}

}  // namespace pelm
