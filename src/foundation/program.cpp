#include "foundation/program.h"

#include "foundation/format.h"

namespace pelm {

std::string Prog_Name;
std::string Prog_Version;
std::string Prog_Build_Code;
std::string Prog_Date;
std::string Inst_Path;
std::string Application_Path;

std::optional<std::string> Pelm_Util_Version(std::optional<std::string_view> required) {
    constexpr const char* Version = "21.7";
    constexpr const char* Revision = "c";
    if (required && *required != Version) return std::nullopt;
    return String_Format("Pelmarinth_Util (Static) %s (rev-%s)", Version, Revision);
}

}  // namespace pelm
