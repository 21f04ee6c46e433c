#include <algorithm>

#include "codecs/decoders.h"
#include "formats/ge/pace.h"

namespace pelm {
namespace {

constexpr uint8_t Switch_Mode = 0x80;  // between whole values and differences
constexpr uint8_t Repeat = 0x81;       // the last value, as often as the next byte says

/// No pair of bytes gives more pixels than the longest run.
int64_t Most_Pixels(const Bytes& code) { return code.size() / 2 * UINT8_MAX; }

/// The number of pixels that the code gives. A last run counts in full, though it is written only as far as it fits.
size_t GE_PACE_Uncompress(std::span<const uint8_t> code, std::span<uint16_t> pixels) {
    if (code.size() < 2 || pixels.empty()) return 0;
    auto value = static_cast<uint16_t>(code[0] << 8 | code[1]);
    pixels[0] = value;

    size_t count = 1;
    bool in_differences = false;
    for (size_t at = 2; at < code.size() && count < pixels.size();) {
        const uint8_t byte = code[at++];
        if (byte == Switch_Mode) {
            in_differences = !in_differences;
        } else if (in_differences && byte != Repeat) {
            pixels[count++] = value = static_cast<uint16_t>(value + static_cast<int8_t>(byte));
        } else if (at == code.size()) {
            break;  // the codes below take a second byte
        } else if (byte == Repeat) {
            const size_t run = code[at++];
            std::ranges::fill(pixels.subspan(count, std::min(run, pixels.size() - count)), value);
            count += run;
        } else {
            pixels[count++] = value = static_cast<uint16_t>(byte << 8 | code[at++]);
        }
    }
    return count;
}

bool Report_Short_Code(Window_Handle context) { return Report_Damaged(context, "PACE", Ends_Early); }

}  // namespace

bool GE_PACE_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    if (!input) return false;

    const int32_t size = ima.file_size - ima.ima_offset;
    Error_Fct(context, Level::Trace_3, "--> compressed: %d bytes image:%dx%d", size, ima.x, ima.y);
    const auto code = input->Read_At(ima.ima_offset, size);
    if (!code) return false;
    if (std::cmp_less(Most_Pixels(*code), Image_Pixel_Count(ima))) return Report_Short_Code(context);

    auto buffer = Image_Allocate_Pixels(context, ima, sizeof(uint16_t), Buffer::Fill::None);
    if (!buffer) return false;
    const std::span<uint16_t> pixels = buffer->writable<uint16_t>();
    const size_t count = GE_PACE_Uncompress(code->span(), pixels);
    if (count < pixels.size()) return Report_Short_Code(context);
    if (count > pixels.size()) return Report_Damaged(context, "PACE", "a run goes past the last pixel");
    ima.data = std::move(*buffer);
    return true;
}

}  // namespace pelm
