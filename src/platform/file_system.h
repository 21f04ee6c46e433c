#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Files and folders by exact name, without messages. After a failure, `errno` says why.

namespace pelm {

enum class File_Kind { Regular, Folder, Special };

struct File_Status {
    File_Kind kind;
    int64_t size;
    int64_t modified_seconds;  ///< since 1970
    int64_t modified_nanoseconds;
};

/// Follows symbolic links.
std::optional<File_Status> File_Status_Get(const std::string& path);

/// Whether both paths lead to one existing file.
bool Same_File(const std::string& a, const std::string& b);

/// The absolute path of something that exists, free of symbolic links, "." and "..".
std::optional<std::string> Real_Path(const std::string& path);

std::optional<std::string> Working_Folder();

/// The names in a folder, "." and ".." included, in no order; none if it cannot be read.
std::vector<std::string> Folder_Names(const std::string& folder);

/// Creates one folder. That the name is taken is no failure.
[[nodiscard]] bool Folder_Create(const std::string& path);

[[nodiscard]] bool File_Remove(const std::string& path);

/// Fails when the target exists. A regular file also moves from one file system to another.
[[nodiscard]] bool File_Rename(const std::string& source, const std::string& target);

/// Lets the owner read and write it, where that can be done; what others may do stays as it is.
void File_Allow_Read_Write(const std::string& path);

}  // namespace pelm
