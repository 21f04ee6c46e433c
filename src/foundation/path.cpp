#include "foundation/path.h"

#include <algorithm>

#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr std::string_view Version_Suffix = ";1";
constexpr size_t Longest_Extension = 5;
constexpr size_t First_Inner_Colon = 6;

bool Is_Extension(std::string_view ending) {
    return ending.size() <= Longest_Extension && !(ending.size() > 1 && Is_Digit(ending[1]));
}

size_t Directory_Length(std::string_view path) {
    size_t last = path.find_last_of("/\\");
    // The backslash of the first ":\" well inside a path is part of a name.
    const size_t colon = path.find(":\\", First_Inner_Colon);
    if (colon != path.npos && last == colon + 1) last = path.find_last_of("/\\", colon);
    return last + 1;
}

}  // namespace

Path_Parts Path_Split(std::string_view path) {
    while (path.ends_with(Version_Suffix)) path.remove_suffix(Version_Suffix.size());
    const std::string_view directory = path.substr(0, Directory_Length(path));
    const std::string_view file = path.substr(directory.size());
    size_t period = file.rfind('.');
    if (period == file.npos || !Is_Extension(file.substr(period))) period = file.size();
    return {std::string(directory), std::string(file.substr(0, period)), std::string(file.substr(period))};
}

std::string Path_As_Directory(std::string_view directory) {
    std::string result(directory);
    if (!result.empty() && !result.ends_with('/')) result += '/';
    return result;
}

std::string Path_With_Slashes(std::string_view path) {
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

std::string String_File_Name(std::string_view path) {
    std::string result;
    for (const char c : Path_With_Slashes(path)) {
        // A leading pair of separators can name a network share.
        if (c == '/' && result.size() > 1 && result.back() == '/') continue;
        result += Is_Printable(c) && !Contains(":*?\"<>|", c) ? c : '_';
    }
    return result;
}

}  // namespace pelm
