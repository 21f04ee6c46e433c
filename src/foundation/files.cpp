#include "foundation/files.h"

#include <algorithm>
#include <cerrno>
#include <source_location>

#include "foundation/error_text.h"
#include "foundation/message.h"
#include "foundation/path.h"
#include "foundation/strings.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace pelm {
namespace {

constexpr size_t Path_Limit = 2048;
constexpr size_t Pattern_Limit = 771;
constexpr size_t Entries_Searched = 100;
constexpr size_t Copy_Block = 65536;
constexpr int64_t Seconds_From_1601_To_1970 = 11'644'473'600;
constexpr int64_t Ticks_Per_Second = 10'000'000;
constexpr int64_t Nanoseconds_Per_Tick = 100;

void Trace_Position(std::source_location where = std::source_location::current()) {
    Error_Fct(Main_Window, Level::Trace_1, "File:%s, Line:%d", Source_File_Name(where), static_cast<int>(where.line()));
}

bool Report_Reason() {
    Error_Fct(Main_Window, Level::Warning, MARK_BOLD MARK_BLACK "\t\t %s", Error_Text().c_str());
    return false;
}

bool Report_Failure(const char* what, const std::string& path) {
    Error_Fct(Main_Window, Level::Warning, ERROR_HEADING "\t %s " MARK_BLUE "%s", what, path.c_str());
    return Report_Reason();
}

std::string Or_Working_Folder(const std::string& folder) { return folder.empty() ? "." : folder; }

/// The spelling that `name` has in the folder. Of several, the exact one wins and then the first by name.
std::optional<std::string> Find_Name(const std::string& folder, std::string_view name) {
    if (File_Status_Get(folder + std::string(name))) return std::string(name);
    std::optional<std::string> found;
    for (std::string& entry : Folder_Names(Or_Working_Folder(folder))) {
        if (Equal_No_Case(entry, name) && (!found || entry < *found)) found = std::move(entry);
    }
    return found;
}

bool Has_Drive(std::string_view name) { return name.size() >= 2 && Is_Letter(name[0]) && name[1] == ':'; }

bool Stays_Below(std::string_view name) {
    if (name.starts_with('/') || Has_Drive(name)) return false;
    const auto components = Split(name, '/');
    return std::find(components.begin(), components.end(), "..") == components.end();
}

/// The folder's path from the root, without resolving links.
std::optional<std::string> Absolute(const std::string& folder) {
    if (folder.starts_with('/')) return folder;
    const auto working = Working_Folder();
    if (!working) return std::nullopt;
    return *working + '/' + folder;
}

/// The components of an absolute path once "." and ".." are taken as written; ".." at the root stays there.
std::vector<std::string> Lexical_Components(std::string_view path) {
    std::vector<std::string> components;
    for (const std::string_view part : Split(path, '/')) {
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            components.emplace_back(part);
        } else if (!components.empty()) {
            components.pop_back();
        }
    }
    return components;
}

bool Wildcard_Match(std::string_view name, std::string_view pattern) {
    // On a mismatch, the last star takes one more character.
    std::optional<std::string_view> after_star;
    std::string_view retry;
    while (!name.empty()) {
        if (pattern.starts_with('*')) {
            pattern.remove_prefix(1);
            after_star = pattern;
            retry = name;
        } else if (pattern.starts_with('?') || Starts_With_No_Case(pattern, name.substr(0, 1))) {
            pattern.remove_prefix(1);
            name.remove_prefix(1);
        } else if (after_star) {
            retry.remove_prefix(1);
            name = retry;
            pattern = *after_star;
        } else {
            return false;
        }
    }
    pattern = Trim_Left(pattern, "*");
    return pattern.empty() || pattern == ".*";
}

int64_t File_Time(const File_Status& status) {
    constexpr int64_t Last_Second = INT64_MAX / Ticks_Per_Second - Seconds_From_1601_To_1970 - 1;
    const int64_t seconds = std::clamp(status.modified_seconds, -Seconds_From_1601_To_1970, Last_Second);
    return (seconds + Seconds_From_1601_To_1970) * Ticks_Per_Second +
           status.modified_nanoseconds / Nanoseconds_Per_Tick;
}

std::vector<std::string> Sorted_Names(const std::string& folder) {
    auto names = Folder_Names(Or_Working_Folder(folder));
    std::sort(names.begin(), names.end());
    return names;
}

enum class Listed { Directories, Files };

std::vector<File_List_Entry> List(const std::string& directory, std::string_view pattern, Listed listed) {
    const std::string folder = Path_As_Directory(directory);
    if (const size_t length = folder.size() + pattern.size(); length >= Pattern_Limit) {
        Error_Fct(Main_Window, Level::Trace_1, "Path too long (%zu char > Window's MAX_NAME=%zu)", length,
                  Pattern_Limit);
        Trace_Position();
        return {};
    }
    std::vector<File_List_Entry> list;
    for (const std::string& name : Sorted_Names(folder)) {
        const auto status = Wildcard_Match(name, pattern) ? File_Status_Get(folder + name) : std::nullopt;
        if (!status || (status->kind == File_Kind::Folder) != (listed == Listed::Directories)) continue;
        list.push_back({.hidden = name.starts_with('.') && name != "." && name != "..",
                        .system = status->kind == File_Kind::Special,
                        .Name = name,
                        .File = folder + name,
                        .last_write = File_Time(*status),
                        .size = status->kind == File_Kind::Regular ? status->size : 0,
                        .extra = {}});
    }
    return list;
}

bool Make_Destination_Directory(const std::string& destination) {
    const std::string directory = destination.substr(0, destination.rfind('/') + 1);
    return directory.empty() || Directory_Make(directory) || Report_Failure("Unable to create", destination);
}

std::string Target_Path(const std::string& source, const std::string& destination) {
    const Path_Parts from = Path_Split(source);
    Path_Parts to = Path_Split(destination);
    if (to.directory.empty()) to.directory = from.directory;
    if (to.name.empty()) to.name = from.name;
    if (to.extension.empty()) to.extension = from.extension;
    return to.Joined();
}

}  // namespace

bool File_Exists(const std::string& path) { return File::Open(path, File::Mode::Read).has_value(); }

bool File_Exists_Parts(std::string_view directory, std::string_view name, std::string_view extension) {
    const std::string path = std::string(directory).append(name).append(extension);
    if (path.size() < Path_Limit) return File_Exists(path);
    Error_Fct(Main_Window, Level::Trace_1, "Path too long (%zu char > max=%zu)", path.size(), Path_Limit);
    Trace_Position();
    return false;
}

std::optional<std::string> File_Find(const std::string& path) {
    if (File_Exists(path)) return path;
    std::string found = path.starts_with('/') ? "/" : "";
    for (const std::string_view component : Split_Words(path, "/")) {
        found = Path_As_Directory(found);
        const auto name = Find_Name(found, component);
        if (!name) {
            errno = ENOENT;
            return std::nullopt;
        }
        found += *name;
    }
    if (!File_Exists(found)) return std::nullopt;
    return found;
}

std::optional<std::string> File_Find_Below(const std::string& folder, std::string_view name) {
    const std::string relative = Path_With_Slashes(name);
    if (Stays_Below(relative)) return File_Find(Path_As_Directory(folder) + relative);
    errno = EACCES;
    return std::nullopt;
}

std::optional<std::string> Name_Below_Folder(const std::string& folder, std::string_view name) {
    const std::string path = Path_With_Slashes(name);
    if (Stays_Below(path)) return path;
    if (Has_Drive(path)) return std::nullopt;

    std::vector<std::string> folders;
    if (const auto absolute = Absolute(folder)) folders.push_back(*absolute);
    if (const auto real = Real_Path(Or_Working_Folder(folder))) folders.push_back(*real);
    for (const std::string& base : folders) {
        const std::vector<std::string> below = Lexical_Components(base);
        const std::vector<std::string> target = Lexical_Components(path.starts_with('/') ? path : base + '/' + path);
        if (target.size() <= below.size() || !std::equal(below.begin(), below.end(), target.begin())) continue;
        std::string rest;
        for (auto part = target.begin() + std::ssize(below); part != target.end(); ++part) {
            rest.append(rest.empty() ? "" : "/").append(*part);
        }
        return rest;
    }
    return std::nullopt;
}

std::string Name_Last_Component(std::string_view name) {
    const std::string path = Path_With_Slashes(name);
    const size_t start = std::max(path.rfind('/') + 1, Has_Drive(path) ? size_t{2} : size_t{0});
    return path.substr(start);
}

bool Directory_Exists(const std::string& path) {
    const auto status = File_Status_Get(Path_Split(path).Joined());
    return status && status->kind == File_Kind::Folder;
}

bool Directory_Make(const std::string& path) {
    const std::string directory = Path_As_Directory(path);
    for (size_t end = directory.find('/'); end != std::string::npos; end = directory.find('/', end + 1)) {
        const std::string step = directory.substr(0, end + 1);
        if (!Directory_Exists(step) && !Folder_Create(step)) return false;
    }
    return Directory_Exists(directory);
}

bool Directory_Has_Subdirectories(const std::string& directory) {
    const std::string folder = Path_As_Directory(directory);
    if (folder.size() + std::string_view("*.*").size() >= Pattern_Limit) return false;
    auto names = Sorted_Names(folder);
    names.resize(std::min(names.size(), Entries_Searched));
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return !name.starts_with('.') && Directory_Exists(folder + name + '/');
    });
}

std::optional<std::string> Directory_Get_Current(std::string_view path) {
    const std::string given = Path_As_Directory(path);
    if (!given.empty() && !given.starts_with("./") && !given.starts_with("../")) return given;

    const auto working = Working_Folder();
    if (!working || working->size() >= Path_Limit) {
        Error_Fct(Main_Window, Level::Trace_1, "ERROR: in getwd(path = %s)", std::string(path).c_str());
        Trace_Position();
        return std::nullopt;
    }
    std::string_view base = Trim_Right(*working, "/");
    std::string_view rest = given;
    if (rest.starts_with("./")) {
        rest.remove_prefix(2);
    } else {
        for (; rest.starts_with("../"); rest.remove_prefix(3)) base = base.substr(0, base.rfind('/'));
    }
    return std::string(base).append("/").append(rest);
}

std::vector<File_List_Entry> Directory_List(const std::string& directory) {
    return List(directory, "*.*", Listed::Directories);
}

std::vector<File_List_Entry> File_List(const std::string& directory, std::string_view pattern) {
    return List(directory, pattern, Listed::Files);
}

bool File_Copy(const std::string& source, const std::string& destination) {
    if (!Make_Destination_Directory(destination)) return false;
    const auto from = File::Open(source, File::Mode::Read);
    if (!from) return Report_Failure("Unable to open", source);

    const std::string target = Target_Path(source, destination);
    Error_Fct(Main_Window, Level::Trace_3, "copy(%s,%s)", source.c_str(), target.c_str());
    if (Same_File(source, target)) {  // opening the target would empty the source
        errno = EINVAL;
        return Report_Failure("Unable to open", target);
    }
    auto to = File::Open(target, File::Mode::Write);
    if (!to) return Report_Failure("Unable to open", target);

    std::vector<uint8_t> block(Copy_Block);
    for (int64_t offset = 0;; offset += std::ssize(block)) {
        const auto count = from->Read_At(offset, block);
        if (!count) return Report_Failure("Reading from", source);
        if (!to->Write(std::span(block).first(*count))) return Report_Failure("Writing to", target);
        if (*count < block.size()) return to->Close() || Report_Failure("Writing to", target);
    }
}

bool File_Move(const std::string& source, const std::string& destination) {
    File_Allow_Read_Write(source);  // the target inherits this
    if (!Make_Destination_Directory(destination)) return false;

    const std::string target = Target_Path(source, destination);
    Error_Fct(Main_Window, Level::Trace_3, "rename(%s,%s)", source.c_str(), target.c_str());
    if (File_Rename(source, target)) return true;
    Error_Fct(Main_Window, Level::Warning, ERROR_HEADING "\t Unable to move " MARK_BLUE "%s", source.c_str());
    Error_Fct(Main_Window, Level::Warning, MARK_BOLD MARK_BLACK "\t\t to " MARK_BLUE "%s", target.c_str());
    return Report_Reason();
}

bool File_Delete(const std::string& path) {
    return File_Remove(path) || Report_Failure("Unable to unlink", path + '!');
}

}  // namespace pelm
