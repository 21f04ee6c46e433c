#include <algorithm>

#include "codecs/decoders.h"
#include "formats/common/checks.h"
#include "formats/ge/ct9800.h"

namespace pelm {
namespace {

/// The value runs on from row to row.
class Delta_Decoder {
public:
    explicit Delta_Decoder(std::span<const uint8_t> code) : code_(code) {}

    /// False when the code ends first.
    bool Decode(std::span<uint16_t> pixels) {
        constexpr uint8_t Step_Up = 0x80;    // below: the high byte of a whole value
        constexpr uint8_t Step_Down = 0xC0;  // from here: -64 to -1
        size_t at = 0;
        uint16_t value = value_;
        for (uint16_t& pixel : pixels) {
            if (at == code_.size()) return false;
            const uint8_t byte = code_[at++];
            if (byte >= Step_Up) {
                value = static_cast<uint16_t>(value + (byte >= Step_Down ? byte - 256 : byte - Step_Up));
            } else {
                if (at == code_.size()) return false;
                value = static_cast<uint16_t>(byte << 8 | code_[at++]);
            }
            pixel = value;
        }
        code_ = code_.subspan(at);
        value_ = value;
        return true;
    }

private:
    std::span<const uint8_t> code_;
    uint16_t value_ = 0;
};

bool Report_Short_Code(Window_Handle context) { return Report_Damaged(context, "CT 9800", Ends_Early); }

bool Check_Map(Window_Handle context, const Image_Header& ima, const CT9800_Compression& map, int64_t input_size) {
    if (map.line_size.size() < ima.y) return Report_Error(context, "The image map has too few rows");
    for (int row = 0; row < ima.y; ++row) {
        const int half_width = map.line_size[row];
        if (half_width >= 0 && half_width <= ima.x / 2) continue;
        return Report_Error(context, "Invalid image map (row %d, half-width " MARK_BLUE "%d" MARK_BLACK ")", row,
                            half_width);
    }
    return Require_Plausible_Expansion(context, ima, input_size);
}

bool Decode_Mapped_Rows(Delta_Decoder& decoder, const Image_Header& ima, const CT9800_Compression& map,
                        std::span<uint16_t> pixels) {
    const auto fill = static_cast<uint16_t>(ima.g2.pix_fill);
    for (size_t index = 0; index < ima.y; ++index) {
        const std::span<uint16_t> row = pixels.subspan(index * ima.x, ima.x);
        const auto half_width = static_cast<size_t>(map.line_size[index]);
        const size_t margin = ima.x / 2 - half_width;
        std::ranges::fill(row.first(margin), fill);
        std::ranges::fill(row.last(margin), fill);
        if (!decoder.Decode(row.subspan(margin, 2 * half_width))) return false;
    }
    return true;
}

}  // namespace

bool GE_CT9800_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const bool is_mapped = ima.g2.storage.has_value();
    const auto* map = is_mapped ? Image_Storage<CT9800_Compression>(context, ima) : nullptr;
    if (is_mapped && !map) return false;

    auto input = Image_Open(context, ima);
    if (!input) return false;
    const int32_t size = ima.file_size - ima.ima_offset;
    Error_Fct(context, Level::Trace_3, "--> compressed: %d bytes image:%dx%d", size, ima.x, ima.y);
    const auto code = input->Read_At(ima.ima_offset, size);
    if (!code) return false;

    if (map && !Check_Map(context, ima, *map, input->Size())) return false;
    if (!map && std::cmp_less(size, Image_Pixel_Count(ima))) return Report_Short_Code(context);
    auto buffer = Image_Allocate_Pixels(context, ima, sizeof(uint16_t));
    if (!buffer) return false;

    Delta_Decoder decoder(code->span());
    const std::span<uint16_t> pixels = buffer->writable<uint16_t>();
    if (!(map ? Decode_Mapped_Rows(decoder, ima, *map, pixels) : decoder.Decode(pixels))) {
        return Report_Short_Code(context);
    }
    ima.data = std::move(*buffer);
    return true;
}

}  // namespace pelm
