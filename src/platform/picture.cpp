#include "platform/picture.h"

#include "platform/folders.h"
#include "platform/qt/picture_module.h"
#include "platform/shared_library.h"

namespace pelm {
namespace {

/// Null when the module is missing.
const Picture_Decoders* Decoders() {
    static const Picture_Decoders* const decoders = []() -> const Picture_Decoders* {
        const auto module = Shared_Library::Open(Library_Folder() + Picture_Module_File);
        const auto get =
            module ? module->Function_Named<decltype(pelm_picture_decoders)>("pelm_picture_decoders") : nullptr;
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
