#include "convert/library.h"

#include "dicom/dictionary.h"
#include "dicom/module_tables.h"
#include "foundation/format.h"

namespace pelm {

std::optional<std::string> Pelm_Convert_Version(std::optional<std::string_view> required) {
    constexpr const char* Version = "21.7";
    constexpr const char* Revision = "b";
    if (required && *required != Version) return std::nullopt;
    return String_Format("Pelmarinth_Convert (Static) %s (rev-%s)", Version, Revision);
}

void Pelm_Convert_Cleanup() {
    NEMA_db_Cleanup();
    DICOM_Module_Private_Cleanup();
}

}  // namespace pelm
