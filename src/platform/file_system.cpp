#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace pelm {
namespace {

namespace fs = std::filesystem;

bool Fail(const std::error_code& error) {
    errno = error.value();
    return false;
}

std::optional<std::string> Path_Or_Failure(const fs::path& path, const std::error_code& error) {
    if (!error) return path.string();
    errno = error.value();
    return std::nullopt;
}

bool Move_By_Copy(const std::string& source, const std::string& target) {
    std::error_code error;
    if (fs::copy_file(source, target, error) && File_Remove(source)) return true;
    if (!error) error.assign(errno, std::generic_category());
    if (error != std::errc::file_exists) ::unlink(target.c_str());
    return Fail(error);
}

}  // namespace

std::optional<File_Status> File_Status_Get(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    const File_Kind kind = S_ISREG(status.st_mode)   ? File_Kind::Regular
                           : S_ISDIR(status.st_mode) ? File_Kind::Folder
                                                     : File_Kind::Special;
    return File_Status{kind, status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

bool Same_File(const std::string& a, const std::string& b) {
    std::error_code missing;
    return fs::equivalent(a, b, missing);
}

std::optional<std::string> Real_Path(const std::string& path) {
    std::error_code error;
    return Path_Or_Failure(fs::canonical(path, error), error);
}

std::optional<std::string> Working_Folder() {
    std::error_code error;
    return Path_Or_Failure(fs::current_path(error), error);
}

std::vector<std::string> Folder_Names(const std::string& folder) {
    const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(folder.c_str()), ::closedir);
    if (!stream) return {};
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(stream.get())) names.emplace_back(entry->d_name);
    return names;
}

bool Folder_Create(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST; }

bool File_Remove(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool File_Rename(const std::string& source, const std::string& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS) return false;

    // Between file systems, and on one that cannot refuse to replace, the test is ours to make.
    std::error_code missing;
    if (fs::exists(fs::symlink_status(target, missing))) return Fail(std::make_error_code(std::errc::file_exists));
    return std::rename(source.c_str(), target.c_str()) == 0 || (errno == EXDEV && Move_By_Copy(source, target));
}

void File_Allow_Read_Write(const std::string& path) {
    std::error_code ignored;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ignored);
}

}  // namespace pelm
