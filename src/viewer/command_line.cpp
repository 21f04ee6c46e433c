#include "viewer/command_line.h"

#include <cstdio>

#include "foundation/numbers.h"
#include "foundation/program.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

constexpr int8_t Verbose_Trace_Level = 5;

void Print_Usage(const std::string& unknown) {
    std::fprintf(stderr, "unknown argument (%s)\n", unknown.c_str());
    std::printf(" ----- ----- %s (version: %s) ----- ----- \n", Prog_Name.c_str(), Prog_Version.c_str());
    std::printf("\n --- usage: ---\n");
    std::printf(" %s [-v] [-t val]\n", Prog_Name.c_str());
}

}  // namespace

std::optional<Command_Line> Command_Line_Parse(std::span<const std::string> words) {
    Command_Line line;
    for (size_t at = 0; at < words.size(); ++at) {
        const std::string& word = words[at];
        if (!word.starts_with('-')) {
            line.files.push_back(word);
        } else if (Starts_With_No_Case(word, "-v")) {
            line.trace_level = Verbose_Trace_Level;
        } else if (Starts_With_No_Case(word, "-t")) {
            if (++at < words.size()) line.trace_level = Saturate<int8_t>(To_Int(words[at]));
        } else {
            Print_Usage(word);
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace pelm
