#include <utility>

#include "dicom/internal.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr size_t Longest_Creator = 64;

std::optional<std::string> Creator_Name(const DICOM_Attribute& creator) {
    if (creator.length <= 0 || creator.data.empty()) return std::nullopt;
    return String_Trim(std::string_view(creator.data.c_str()).substr(0, Longest_Creator));
}

}  // namespace

const std::string* Private_Creators::Of(const DICOM_Attribute& attribute) {
    const auto block = static_cast<uint16_t>(attribute.element >> 8);
    if (block < 0x10) return nullptr;
    if (const Attribute_List* list = std::exchange(list_, nullptr)) {
        for (const auto& record : *list) {
            if (Is_Private_Creator(record)) names_.emplace(record.tag(), Creator_Name(record));
        }
    }
    const auto found = names_.find(Make_Tag(attribute.group, block));
    return found != names_.end() && found->second ? &*found->second : nullptr;
}

}  // namespace pelm
