#include "formats/common/text_header.h"

#include "foundation/message.h"
#include "foundation/strings.h"

namespace pelm {
namespace {

/// Binary data taken for a header would otherwise give a message for every other byte.
constexpr int Most_Complaints = 20;

constexpr int64_t Chunk_Size = 128;

}  // namespace

void Report_Long_Line(Window_Handle context, const std::string& line) {
    Error_Fct(context, Level::Warning, ERROR_HEADING " line too long in header");
    Error_Fct(context, Level::Warning, "[max= %zu char] -> \"%s\"", line.size(), line.c_str());
}

void Report_Bad_Character(Window_Handle context, char character) {
    Error_Fct(context, Level::Warning, ERROR_HEADING " bad. charact. 0x%x in header", character);
}

char Line_Reader::Checked(char character) {
    if (Is_Printable(character) || character == '\t' || character == '\0') return character;
    if (rules_.report_bad && complaints_ < Most_Complaints) {
        ++complaints_;
        rules_.report_bad(input_.Context(), character);
    }
    return rules_.bad_becomes != 0 ? rules_.bad_becomes : character;
}

std::optional<std::string> Line_Reader::Next() {
    if (ended_ || failed_ || input_.At_End()) return std::nullopt;
    ++number_;

    std::string line;
    while (!input_.At_End()) {
        int64_t position = input_.Position();
        const auto chunk = input_.Read_Up_To(Chunk_Size);
        failed_ = !chunk;
        if (failed_) return std::nullopt;

        for (const char character : chunk->chars()) {
            ++position;
            ended_ = character == '\f' && rules_.form_feed_ends;
            if (ended_ || character == '\n') return input_.Seek(position) ? std::optional(line) : std::nullopt;
            if (character == '\r') continue;

            line += Checked(character);
            failed_ = line.size() > rules_.longest;
            if (failed_) {
                rules_.report_long(input_.Context(), line);
                return std::nullopt;
            }
        }
    }
    return line;
}

std::optional<Key_Value> Split_Key_Value(std::string_view line, std::string_view separator) {
    const size_t at = line.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    return Key_Value{String_Trim(line.substr(0, at)), String_Trim(line.substr(at + separator.size()))};
}

}  // namespace pelm
