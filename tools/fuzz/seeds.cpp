// pelm_seeds FOLDER [FILE...]: writes the fuzzer's first inputs, from the tests' files and from the files named.

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz_case.h"

using namespace pelm::test;

namespace {

bool Write(const std::filesystem::path& path, const Fuzz_Case& seed) {
    const std::vector<uint8_t> bytes = seed.Pack();
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes)).flush();
    if (!file) std::perror(path.c_str());
    return file.good();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: pelm_seeds FOLDER [FILE...]\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    bool written = true;
    for (const Seed* seed : Seed::All()) {
        const std::string name = seed->name;
        written &= Write(folder / name, {seed->make()});
        written &= Write(folder / (name + "_dump"), {.set = seed->make(), .with_dump = true});
        written &= Write(folder / (name + "_memory"), {.set = seed->make(), .from_memory = true});
    }
    for (int i = 2; i < argc; ++i) {
        const std::string name = std::filesystem::path(argv[i]).filename();
        written &= Write(folder / name, {{{{name, Read_Whole_File(argv[i])}}}});
    }
    return written ? 0 : 1;
}
