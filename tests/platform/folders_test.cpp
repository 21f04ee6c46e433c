#include "platform/folders.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace pelm::test {
namespace {

using testing::EndsWith;
using testing::StartsWith;

/// Sets or removes an environment variable until the end of the scope.
class Scoped_Variable {
public:
    Scoped_Variable(const char* name, const char* value) : name_(name) {
        if (const char* before = std::getenv(name)) before_ = before;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~Scoped_Variable() { before_ ? setenv(name_, before_->c_str(), 1) : unsetenv(name_); }
    Scoped_Variable(const Scoped_Variable&) = delete;
    Scoped_Variable& operator=(const Scoped_Variable&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

TEST(Folders, Follow_The_Environment_And_Ignore_Relative_Bases) {
    const Scoped_Variable home("HOME", "/home/u");
    const struct {
        const char* application_data;
        const char* config;
        const char* state;
        const char* user_folder;
        const char* scratch_folder;
    } cases[] = {
        {"/win/data", "/c", "/s", "/win/data/Pelmarinth/", "/s/Pelmarinth/"},
        {nullptr, "/c", "/s", "/c/Pelmarinth/", "/s/Pelmarinth/"},
        {"", "relative", "relative", "/home/u/.config/Pelmarinth/", "/home/u/.local/state/Pelmarinth/"},
        {nullptr, nullptr, nullptr, "/home/u/.config/Pelmarinth/", "/home/u/.local/state/Pelmarinth/"},
    };
    for (const auto& c : cases) {
        const Scoped_Variable application_data("APPDATA", c.application_data);
        const Scoped_Variable config("XDG_CONFIG_HOME", c.config);
        const Scoped_Variable state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(User_Folder(), c.user_folder) << c.user_folder;
        EXPECT_EQ(Scratch_Folder(), c.scratch_folder) << c.scratch_folder;
    }
}

TEST(Folders, Installation_Holds_The_Rules_Of_The_Build_Tree_Whatever_The_Working_Folder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path("/");
    const std::string folder = Installation_Folder();
    std::filesystem::current_path(before);

    EXPECT_THAT(folder, StartsWith("/"));
    EXPECT_THAT(folder, EndsWith("/share/pelmarinth/"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "Conversion_rules.txt")) << folder;
}

}  // namespace
}  // namespace pelm::test
