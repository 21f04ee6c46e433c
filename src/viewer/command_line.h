#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pelm {

struct Command_Line {
    int8_t trace_level = 0;
    std::vector<std::string> files;
};

/// The words after the program's name. An unknown option prints the usage and gives nothing.
std::optional<Command_Line> Command_Line_Parse(std::span<const std::string> words);

}  // namespace pelm
