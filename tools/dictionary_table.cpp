// Turns the standard's tag list into the source of the built-in dictionary:
//
//     pelm_dictionary_table dictionary.tsv > src/dicom/dictionary_table.cpp
//
// The list has a heading line, then one tag per line with the tab-separated columns group, element, VR ("US or SS" for
// alternatives), VM, "RET" or nothing, and name.

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Row {
    std::string group, element, vrs, vm, retired, name;
};

/// Table lines by element, by group.
using Tables = std::map<std::string, std::map<std::string, std::string>>;

/// The rows that the list lacks, or that the library has differently.
const Row Own_Rows[] = {
    {"0018", "1240", "", "", "RET", "Upper/Lower Pixel Values"},
    {"FFFC", "FFFC", "OB", "1", "", "Terminatior"},
    {"FFFE", "E000", "I-", "1", "", "Item"},
    {"FFFE", "E00D", "Ia", "1", "", "Item Delimitation Item"},
    {"FFFE", "E0DD", "Ia", "1", "", "Sequence Delimitation Item"},
};

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    for (size_t end; (end = text.find(separator)) != text.npos; text.remove_prefix(end + separator.size())) {
        parts.emplace_back(text.substr(0, end));
    }
    parts.emplace_back(text);
    return parts;
}

std::optional<Row> Parse_Row(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    const auto columns = Split(line, "\t");
    if (columns.size() != 6 || columns[0].size() != 4 || columns[1].size() != 4) return std::nullopt;
    return Row{columns[0], columns[1], columns[2], columns[3], columns[4], columns[5]};
}

std::string Table_Line(const Row& row) {
    std::string line = "(" + row.group + "," + row.element + ") " + row.name;
    const auto vrs = Split(row.vrs, " or ");
    if (vrs.size() > 1) {
        for (size_t i = 0; i < vrs.size(); ++i) line += (i > 0 ? " or (" : " (") + vrs[i] + " " + row.vm + ")";
    } else if (!row.vrs.empty()) {
        line += " " + row.vrs + " " + row.vm;
    }
    return row.retired.empty() ? line : line + " RET";
}

std::string Escaped(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

void Write_Source(const Tables& tables) {
    std::printf(
        "// Written by tools/dictionary_table.cpp; do not edit.\n"
        "// clang-format off\n\n"
        "#include \"dicom/dictionary_table.h\"\n\n"
        "namespace pelm {\nnamespace {\n\n");
    for (const auto& [group, lines] : tables) {
        std::printf("constexpr const char* DICOM_Group_%s[] = {\n", group.c_str());
        for (const auto& [element, line] : lines) std::printf("    \"%s\",\n", Escaped(line).c_str());
        std::printf("};\n\n");
    }
    std::printf("constexpr NEMA_db_Table Tables[] = {\n");
    for (const auto& [group, lines] : tables) std::printf("    DICOM_Group_%s,\n", group.c_str());
    std::printf(
        "};\n\n}  // namespace\n\n"
        "std::span<const NEMA_db_Table> NEMA_db_Tables() { return Tables; }\n\n"
        "}  // namespace pelm\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s dictionary.tsv > src/dicom/dictionary_table.cpp\n", argv[0]);
        return 2;
    }
    std::ifstream list(argv[1]);
    std::string line;
    if (!std::getline(list, line)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }

    Tables tables;
    for (int number = 2; std::getline(list, line); ++number) {
        const auto row = Parse_Row(line);
        if (!row || !tables[row->group].emplace(row->element, Table_Line(*row)).second) {
            std::fprintf(stderr, "%s:%d: not a row, or a tag given twice\n", argv[1], number);
            return 1;
        }
    }
    for (const Row& row : Own_Rows) tables[row.group][row.element] = Table_Line(row);

    Write_Source(tables);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
