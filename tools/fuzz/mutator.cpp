// Random bytes almost never spell a keyword, and a reader has a handler for each of dozens. So one mutation in four
// finds a literal of some reader's source in the input, and puts another literal of the same source in its place.

#include <algorithm>
#include <filesystem>
#include <random>

#include "foundation/byte_order.h"
#include "foundation/numbers.h"
#include "foundation/strings.h"
#include "support/temp_dir.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace pelm::test {
namespace {

constexpr size_t Longest_Word = 48;
constexpr size_t Shortest_Sought = 3;
constexpr size_t Searched_Bytes = 2 << 20;  // in all, for one mutation

using Words = std::vector<std::string>;

/// The string literals of a source, messages aside.
Words Texts_Of(std::string_view source) {
    Words words;
    for (const std::string_view line : Split(source, '\n')) {
        const auto parts = Split(line, '"');
        for (size_t i = 1; i + 1 < parts.size() && !line.starts_with('#'); i += 2) {
            const std::string_view text = parts[i];
            if (!text.empty() && text.size() <= Longest_Word && !Contains(text, '%')) words.emplace_back(text);
        }
    }
    return words;
}

/// Its hexadecimal literals of eight digits, as a little-endian DICOM file stores a tag.
Words Tags_Of(std::string_view source) {
    Words words;
    for (size_t at = source.find("0x"); at != source.npos; at = source.find("0x", at + 1)) {
        const std::string_view digits = source.substr(at + 2, 8);
        if (digits.size() < 8 || !std::ranges::all_of(digits, Is_Hex_Digit)) continue;
        const auto tag = Util_Write(Byte_Order::Little, std::rotl(static_cast<uint32_t>(*Parse_Int(digits, 16)), 16));
        words.emplace_back(tag.begin(), tag.end());
    }
    return words;
}

std::vector<Words> Read_Vocabularies() {
    std::vector<Words> all;
    for (const char* folder : {PELM_SOURCES "/formats", PELM_SOURCES "/dicom_reader"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.path().extension() != ".cpp") continue;
            const std::string source = Read_Whole_File(entry.path());
            all.push_back(Texts_Of(source));
            all.push_back(Tags_Of(source));
        }
    }
    std::erase_if(all, [](const Words& words) { return words.size() < 2; });
    return all;
}

bool Exchange_Word(std::string& input, std::minstd_rand& random) {
    static const std::vector<Words> vocabularies = Read_Vocabularies();
    const auto any_of = [&](const auto& list) -> const auto& { return list[random() % list.size()]; };

    const std::string folded = To_Lower(input);
    for (size_t tries = std::min<size_t>(400, Searched_Bytes / input.size()); tries > 0; --tries) {
        const Words& words = any_of(vocabularies);
        const std::string& old_word = any_of(words);
        const size_t at = old_word.size() < Shortest_Sought ? folded.npos : folded.find(To_Lower(old_word));
        if (at == folded.npos) continue;

        // In a binary header the fields behind must stay where they are.
        std::string new_word = any_of(words);
        const bool in_place = random() % 3 == 0;
        if (in_place && new_word.size() < old_word.size()) new_word.resize(old_word.size(), random() % 2 ? ' ' : '\0');
        input.replace(at, in_place ? new_word.size() : old_word.size(), new_word);
        return true;
    }
    return false;
}

}  // namespace
}  // namespace pelm::test

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned seed) {
    std::minstd_rand random(seed);
    if (size > 0 && random() % 4 == 0) {
        std::string input(reinterpret_cast<const char*>(data), size);
        if (pelm::test::Exchange_Word(input, random) && input.size() <= max_size) {
            std::ranges::copy(input, data);
            return input.size();
        }
    }
    return LLVMFuzzerMutate(data, size, max_size);
}
