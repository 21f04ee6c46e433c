#include "foundation/registry.h"

#include <initializer_list>
#include <source_location>

#include "foundation/error_text.h"
#include "foundation/message.h"
#include "foundation/numbers.h"
#include "platform/settings.h"

namespace pelm {
namespace {

using Where = std::source_location;
using Key_Steps = std::initializer_list<std::string>;

constexpr const char* Software_Key = "SOFTWARE";
constexpr const char* Product_Key = "Pelmarinth";

/// One of the value functions, as its failure reports word it.
struct Operation {
    const char* function;
    const char* key_failure;
    const char* value_failure;
};
constexpr const char* No_Access = "Unable to access key:";
constexpr Operation Get_Int{"Registry_Get_Value_Int", "Unable to access key:" MARK_BLACK,
                            "Unable to read key value:" MARK_BLACK};
constexpr Operation Get_String{"Registry_Get_Value_String", No_Access, "Unable to read key:"};
constexpr Operation Set_Int{"Registry_Set_Value_Int", No_Access, "Unable to write key value:"};
constexpr Operation Set_String{"Registry_Set_Value_String", No_Access, "Unable to write key:"};

std::string Key_Path(Key_Steps steps) {
    std::string path;
    for (const std::string& step : steps) path.append("/").append(step);
    return path;
}

std::optional<std::string> First_Missing(Key_Steps steps) {
    std::string path;
    for (const std::string& step : steps) {
        if (!Settings_Key_Exists(path.append("/").append(step))) return step;
    }
    return std::nullopt;
}

void Trace_Failure(const char* function, const std::string& first, const std::string& second,
                   Where where = Where::current()) {
    Error_Fct(Main_Window, Level::Trace_1, "Failed in %s(%s,%s)", function, first.c_str(), second.c_str());
    Error_Fct(Main_Window, Level::Trace_1, "File:%s Line:%d", Source_File_Name(where), static_cast<int>(where.line()));
}

/// `missing_key` is the key that did not open; without one, the value itself is at fault.
bool Report_Failure(const Operation& operation, const std::string& key, const std::string& name,
                    const std::optional<std::string>& missing_key = std::nullopt, Where where = Where::current()) {
    const std::string reason = Error_Text_Windows();
    Trace_Failure(operation.function, key, name, where);
    Error_Fct(Main_Window, Level::Warning, WARNING_HEADING " Problem with registry!");
    Error_Fct(Main_Window, Level::Warning, MARK_BOLD "\t %s %s",
              missing_key ? operation.key_failure : operation.value_failure, missing_key.value_or(name).c_str());
    Error_Fct(Main_Window, Level::Warning, MARK_BOLD "\t %s", reason.c_str());
    return false;
}

std::optional<std::string> Get_Value(const Operation& operation, const std::string& key, const std::string& name) {
    const Key_Steps steps = {Software_Key, Product_Key, key};
    auto value = Settings_Get(Key_Path(steps), name);
    if (!value) Report_Failure(operation, key, name, First_Missing(steps));
    return value;
}

bool Set_Value(const Operation& operation, const std::string& key, const std::string& name, const std::string& value) {
    return Settings_Set(Key_Path({Software_Key, Product_Key, key}), name, value) ||
           Report_Failure(operation, key, name);
}

/// The value "Path", or else the folder of the program file that the default value names.
std::optional<std::string> Registered_Folder(const std::string& key) {
    if (auto folder = Settings_Get(key, "Path")) return folder;
    const std::string program_file = Settings_Get(key, "").value_or("");
    const size_t separator = program_file.rfind('/');
    if (separator == std::string::npos) return std::nullopt;
    return program_file.substr(0, separator);
}

}  // namespace

std::optional<std::string> Registry_Get_Path(const std::string& program) {
    const std::string program_key = program.ends_with(".exe") ? program : program + ".exe";
    const Key_Steps steps = {Software_Key, "Microsoft", "Windows", "CurrentVersion", "App Paths", program_key};
    if (const auto missing = First_Missing(steps)) {
        const std::string reason = Error_Text_Windows();
        Trace_Failure("Registry_Get_Path", program, "");
        Error_Fct(Main_Window, Level::Trace_1, "%s %s", No_Access, missing->c_str());
        Error_Fct(Main_Window, Level::Trace_1, "%s", reason.c_str());
        return std::nullopt;
    }

    auto folder = Registered_Folder(Key_Path(steps));
    if (!folder) {
        Error_Fct(Main_Window, Level::Warning, WARNING_HEADING " Failed to get in Registry information");
        Error_Fct(Main_Window, Level::Warning, "The application ma have been installed incorectly...");
        return std::nullopt;
    }
    *folder += '/';
    Error_Fct(Main_Window, Level::Trace_1, "Registry_Get_Path(): Installation Path from registry = \"%s\"",
              folder->c_str());
    return folder;
}

std::optional<int32_t> Registry_Get_Value_Int(const std::string& key, const std::string& name) {
    const auto text = Get_Value(Get_Int, key, name);
    if (!text) return std::nullopt;
    std::string_view rest = *text;
    const auto number = Scan_Int(rest);
    if (const auto value = number && rest.empty() ? Narrow<int32_t>(*number) : std::nullopt) return value;
    Last_Error_Set(System_Error::Invalid_Data);
    Report_Failure(Get_Int, key, name);
    return std::nullopt;
}

std::optional<std::string> Registry_Get_Value_String(const std::string& key, const std::string& name) {
    return Get_Value(Get_String, key, name);
}

bool Registry_Set_Value_Int(const std::string& key, const std::string& name, int32_t value) {
    return Set_Value(Set_Int, key, name, std::to_string(value));
}

bool Registry_Set_Value_String(const std::string& key, const std::string& name, const std::string& value) {
    return Set_Value(Set_String, key, name, value);
}

}  // namespace pelm
