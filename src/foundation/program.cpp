#include "foundation/program.h"

#include "foundation/error_text.h"
#include "foundation/format.h"
#include "foundation/message.h"
#include "platform/system.h"

namespace pelm {

std::string Prog_Name;
std::string Prog_Version;
std::string Prog_Build_Code;
std::string Prog_Date;
std::string Inst_Path;
std::string Application_Path;

int System_Is_NT() {
    static std::optional<System_Version> version;
    if (!version) version = System_Version_Get();
    if (version) return version->name.find("_NT") != std::string::npos ? 1 : 0;
    Error_Fct(Main_Window, Level::Error, "Failed in:\"GetVersionEx\" !\n%s\n", Error_Text_Windows().c_str());
    return -1;
}

std::optional<std::string> Pelm_Util_Version(std::optional<std::string_view> required) {
    constexpr const char* Version = "21.7";
    constexpr const char* Revision = "c";
    if (required && *required != Version) return std::nullopt;
    return String_Format("Pelmarinth_Util (Static) %s (rev-%s)", Version, Revision);
}

}  // namespace pelm
