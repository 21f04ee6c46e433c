#include "dicom/library.h"

#include "dicom/dictionary.h"
#include "dicom/module_tables.h"
#include "dicom/parse.h"
#include "dicom/write.h"
#include "foundation/allocate.h"
#include "foundation/format.h"

namespace pelm {
namespace {

constexpr const char* Version = "21.7";
constexpr const char* Revision = "b";

}  // namespace

std::optional<std::string> DICOM_Version(std::optional<std::string_view> required) {
    if (required && *required != Version) return std::nullopt;
    return String_Format("Pelmarinth_DICOM (Static) %s (rev-%s)", Version, Revision);
}

void DICOM_Cleanup() {
    DICOM_Module_Cleanup();
    DICOM_Module_Private_Cleanup();
    NEMA_db_Cleanup();
    DICOM_Attribute_Parse_Cleanup();
    DICOM_Write_Cleanup();

    DICOM_Module_Dir.clear();
}

bool DICOM_Buffer_Resize(std::vector<uint8_t>& buffer, int64_t size) {
    const auto count = Checked_Count(Main_Window, "*buffer", {size}, 1);
    if (!count) return false;
    if (*count == 0) DICOM_Free_Pointer(buffer);
    buffer.resize(*count);
    return true;
}

}  // namespace pelm
