#include "platform/system.h"

#include <sched.h>
#include <sys/utsname.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/system_error.h"

namespace pelm {

std::optional<std::string> Environment_Variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return value;
}

std::string Computer_Name() {
    utsname names{};
    return ::uname(&names) == 0 ? names.nodename : "";
}

std::optional<System_Version> System_Version_Get() {
    utsname names{};
    if (::uname(&names) == 0) return System_Version{names.sysname, names.release, names.machine};
    Last_Error_Set(System_Error::General_Failure);
    return std::nullopt;
}

namespace {

std::string File_Text(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The whole numbers that a text gives, separated by white space; nothing where a word is not one.
std::optional<int64_t> Next_Number(std::string_view& text) {
    const auto start = std::ranges::find_if(text, [](char c) { return c != ' ' && c != '\n' && c != '\t'; });
    text.remove_prefix(start - text.begin());
    int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(end - text.data());
    return number;
}

size_t Affinity_Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1U, std::thread::hardware_concurrency());
}

/// The quota of the process's control group, or of the group above it that sets the lowest one. Version 2 groups
/// state it in cpu.max; version 1 groups in two files of the cpu controller.
std::optional<size_t> Group_Quota_Processors() {
    std::optional<size_t> least;
    const auto take = [&least](std::optional<size_t> processors) {
        if (processors && (!least || *processors < *least)) least = processors;
    };
    std::istringstream groups(File_Text("/proc/self/cgroup"));
    for (std::string line; std::getline(groups, line);) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool is_cpu = controllers.empty() || ("," + controllers + ",").find(",cpu,") != std::string::npos;
        if (!is_cpu) continue;
        std::string path = line.substr(second + 1);
        const std::string root = controllers.empty() ? "/sys/fs/cgroup" : "/sys/fs/cgroup/" + controllers;
        for (;;) {
            const std::string folder = root + (path == "/" ? "" : path);
            if (controllers.empty()) {
                take(Quota_Processors(File_Text(folder + "/cpu.max")));
            } else {
                take(Quota_Processors(File_Text(folder + "/cpu.cfs_quota_us") + " " +
                                      File_Text(folder + "/cpu.cfs_period_us")));
            }
            if (path.empty() || path == "/") break;
            path.erase(std::max<size_t>(path.rfind('/'), 1));
        }
    }
    return least;
}

}  // namespace

std::optional<size_t> Quota_Processors(std::string_view quota_and_period) {
    const auto quota = Next_Number(quota_and_period);
    const auto period = Next_Number(quota_and_period);
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    return static_cast<size_t>((*quota + *period - 1) / *period);
}

size_t Usable_Processors() {
    const size_t processors = Affinity_Processors();
    static const auto quota = Group_Quota_Processors();
    return std::max<size_t>(1, quota ? std::min(*quota, processors) : processors);
}

}  // namespace pelm
