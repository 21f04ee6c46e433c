#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelm::test {

/// A fresh folder that goes away with all that is in it.
class Temp_Dir {
public:
    Temp_Dir();
    ~Temp_Dir();
    Temp_Dir(const Temp_Dir&) = delete;
    Temp_Dir& operator=(const Temp_Dir&) = delete;

    /// The path of a name inside it; with no name, the folder itself with its final '/'.
    std::string Path(std::string_view name = {}) const { return folder_ + std::string(name); }

    /// Writes a file, and the folders on the way to it, and gives its path.
    std::string Write(std::string_view name, std::span<const uint8_t> content) const;
    std::string Write(std::string_view name, std::string_view content) const;

private:
    std::string folder_;
};

/// The content of a file; empty when there is none.
std::string Read_Whole_File(const std::string& path);

}  // namespace pelm::test
