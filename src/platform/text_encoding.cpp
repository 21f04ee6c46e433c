#include "platform/text_encoding.h"

#include <iconv.h>

#include <array>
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
