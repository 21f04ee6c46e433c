#include "platform/text_encoding.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cerrno>
#include <memory>
#include <type_traits>

namespace pelm {
namespace {

constexpr std::string_view Replacement_Character = "\xEF\xBF\xBD";

struct Converter_Close {
    void operator()(iconv_t converter) const { iconv_close(converter); }
};
using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, Converter_Close>;

constexpr size_t Failed_Step = static_cast<size_t>(-1);

/// Moves what the converter wrote into `chunk` to the target, and makes the chunk free again.
struct Output {
    std::string& target;
    std::array<char, 256> chunk{};
    char* at = chunk.data();
    size_t left = chunk.size();

    void Drain() {
        target.append(chunk.data(), static_cast<size_t>(at - chunk.data()));
        at = chunk.data();
        left = chunk.size();
    }
};

}  // namespace

size_t Character_Size(std::string_view text) {
    constexpr char32_t Lowest_Of_Size[] = {0, 0, 0x80, 0x800, 0x10000};
    const auto lead = static_cast<uint8_t>(text.front());
    const auto size = static_cast<size_t>(std::countl_one(lead));
    if (size < 2 || size > 4 || size > text.size()) return 1;
    char32_t code = lead & (0x7F >> size);
    for (const char byte : text.substr(1, size - 1)) {
        if ((static_cast<uint8_t>(byte) & 0xC0) != 0x80) return 1;
        code = code << 6 | (static_cast<uint8_t>(byte) & 0x3F);
    }
    // Neither a long form of a shorter sequence, nor beyond Unicode, nor half of a UTF-16 pair.
    const bool valid = code >= Lowest_Of_Size[size] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return valid ? size : 1;
}

bool Text_Append_UTF8(std::string& target, std::string_view text, const char* encoding) {
    iconv_t opened = iconv_open("UTF-8", encoding);
    if (opened == reinterpret_cast<iconv_t>(-1)) return false;
    const Converter converter(opened);

    Output output{target};
    char* in = const_cast<char*>(text.data());  // iconv's interface takes it so, and only reads it
    size_t in_left = text.size();
    while (in_left > 0) {
        const size_t step = iconv(converter.get(), &in, &in_left, &output.at, &output.left);
        output.Drain();
        if (step != Failed_Step || errno == E2BIG) continue;
        // A byte that is not, or not yet, a character: the rest may still be sound.
        target += Replacement_Character;
        ++in;
        --in_left;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
    iconv(converter.get(), nullptr, nullptr, &output.at, &output.left);  // a stateful set ends in its initial state
    output.Drain();
    return true;
}

}  // namespace pelm
