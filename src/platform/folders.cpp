#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/system.h"

namespace pelm {
namespace {

constexpr const char* Program_Folder = "/Pelmarinth/";

std::string Variable(const char* name) { return Environment_Variable(name).value_or(""); }

std::string Home() {
    if (std::string home = Variable("HOME"); !home.empty()) return home;
    const passwd* account = ::getpwuid(::getuid());
    return account ? account->pw_dir : "";
}

/// The XDG convention ignores a value that is not an absolute path.
std::string Base_Folder(const char* variable, const char* below_home) {
    const std::string value = Variable(variable);
    return value.starts_with('/') ? value : Home() + below_home;
}

/// The folder above that of the program file.
std::filesystem::path Installation_Prefix() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Never a relative path: the working folder may be one of untrusted files.
    return error ? "/usr" : program.parent_path().parent_path();
}

std::string State_Home() { return Base_Folder("XDG_STATE_HOME", "/.local/state"); }

}  // namespace

std::string Scratch_Folder() { return State_Home() + Program_Folder; }

bool Scratch_Folder_Make() {
    std::error_code ignored;  // the next call fails for the same reason
    std::filesystem::create_directories(State_Home(), ignored);
    return ::mkdir(Scratch_Folder().c_str(), S_IRWXU) == 0 || errno == EEXIST;
}

std::string User_Folder() {
    const std::string application_data = Variable("APPDATA");
    return (application_data.empty() ? Base_Folder("XDG_CONFIG_HOME", "/.config") : application_data) + Program_Folder;
}

std::string Installation_Folder() { return (Installation_Prefix() / "share/pelmarinth/").string(); }

std::string Library_Folder() { return (Installation_Prefix() / "lib/pelmarinth/").string(); }

}  // namespace pelm
