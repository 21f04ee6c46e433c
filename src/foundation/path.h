#pragma once

#include <string>
#include <string_view>

// Paths as texts; nothing here looks at the disk.

namespace pelm {

struct Path_Parts {
    std::string directory;  ///< with its final separator, or empty
    std::string name;
    std::string extension;  ///< with its period, or empty

    std::string Joined() const { return directory + name + extension; }
    bool operator==(const Path_Parts&) const = default;
};

/// Splits a path, less the ";1" version suffix of CD-ROM names. What follows the last period is an extension only if it
/// has at most four characters and does not begin with a digit: "img.0012" and "series.dicom" are whole names.
/// A backslash separates too, for paths that a header quotes; it stays a backslash, so that the parts of a file whose
/// own name holds one still join to that name.
Path_Parts Path_Split(std::string_view path);

/// The directory with a final '/'. The empty one, which is the working directory, stays empty.
[[nodiscard]] std::string Path_As_Directory(std::string_view directory);

/// A path that another system wrote, with '/' for each backslash.
[[nodiscard]] std::string Path_With_Slashes(std::string_view path);

/// A path that any file system takes: single separators, and underscores for :*?"<>| and all that is not printable.
[[nodiscard]] std::string String_File_Name(std::string_view path);

}  // namespace pelm
