#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelm {

/// Whether exactly this path is a regular file that can be opened for reading.
bool File_Exists(const std::string& path);
bool File_Exists_Parts(std::string_view directory, std::string_view name, std::string_view extension);

/// The path under which a companion file exists: the exact one, else the same without regard to case.
std::optional<std::string> File_Find(const std::string& path);

/// `File_Find` for a name that comes from a file's content, in which backslashes separate too. The name is held to
/// `folder` by its text: one that is absolute, begins with a drive letter or holds ".." gives nothing. Symbolic links
/// on the way are followed as the system follows them, wherever they lead.
std::optional<std::string> File_Find_Below(const std::string& folder, std::string_view name);

/// The name below `folder` to which such a name leads by its text, "." and ".." taken as they are written and an
/// absolute name against the folder's absolute path (or its real one); nothing if it leads anywhere else, or has a
/// drive letter.
std::optional<std::string> Name_Below_Folder(const std::string& folder, std::string_view name);

/// The last component of such a name, after its last slash, backslash or drive letter; empty if it ends in one.
std::string Name_Last_Component(std::string_view name);

bool Directory_Exists(const std::string& path);

/// Creates the components that are missing, and tells whether the directory exists afterwards.
[[nodiscard]] bool Directory_Make(const std::string& path);

/// Whether it holds a directory whose name does not begin with a period. Gives up after a hundred entries.
bool Directory_Has_Subdirectories(const std::string& directory);

/// The path with a final '/', and resolved against the working directory if it is empty or begins with "." or "..".
std::optional<std::string> Directory_Get_Current(std::string_view path = {});

struct File_List_Entry {
    bool hidden = false;     ///< its name begins with a period
    bool system = false;     ///< a device, pipe or socket
    std::string Name;        ///< without the directory
    std::string File;        ///< with it
    int64_t last_write = 0;  ///< in units of 100 ns since 1 January 1601
    int64_t size = 0;        ///< 0 for a directory
    std::string extra;       ///< for the caller's use
};

/// The directories in a directory, "." and ".." included, by name.
std::vector<File_List_Entry> Directory_List(const std::string& directory);

/// The other entries that match a pattern of '*' and '?' without regard to case, by name. "*.*" matches them all.
std::vector<File_List_Entry> File_List(const std::string& directory, std::string_view pattern);

inline void File_List_Free(std::vector<File_List_Entry>& list) { list = std::vector<File_List_Entry>(); }

// These report their failures. The directory, name or extension that a destination lacks is the source's, and its
// directory is created if need be.

[[nodiscard]] bool File_Copy(const std::string& source, const std::string& destination);

/// Never replaces an existing file.
[[nodiscard]] bool File_Move(const std::string& source, const std::string& destination);

[[nodiscard]] bool File_Delete(const std::string& path);

}  // namespace pelm
