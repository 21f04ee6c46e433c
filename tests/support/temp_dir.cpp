#include "support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace pelm::test {

Temp_Dir::Temp_Dir() : folder_(std::filesystem::temp_directory_path() / "pelmarinth-XXXXXX") {
    if (!mkdtemp(folder_.data())) {
        std::perror(folder_.c_str());
        std::abort();
    }
    folder_ += '/';
}

Temp_Dir::~Temp_Dir() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string Temp_Dir::Write(std::string_view name, std::span<const uint8_t> content) const {
    return Write(name, {reinterpret_cast<const char*>(content.data()), content.size()});
}

std::string Temp_Dir::Write(std::string_view name, std::string_view content) const {
    const std::filesystem::path path = Path(name);
    std::error_code ignored;  // shows as a missing file
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string Read_Whole_File(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace pelm::test
