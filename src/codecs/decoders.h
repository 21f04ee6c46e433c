#pragma once

#include <cstdint>
#include <span>

#include "codecs/frame.h"
#include "codecs/stream_header.h"

// The decoders behind `Decode_Frame`, for this folder only. Each fills `pixels`, which holds exactly `layout.size()`
// bytes, with the bit patterns of the stream's samples, or reports why it cannot. For the JPEG kinds `layout` is what
// `Stream_Describe` found; a decoder that reads the header otherwise refuses the stream.

namespace pelm {

/// Expands its segments into `scratch.planes`, which it enlarges when they do not fit.
[[nodiscard]] bool RLE_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                              std::span<uint8_t> pixels, Frame_Scratch& scratch);
[[nodiscard]] bool JPEG_Lossless_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                                        std::span<uint8_t> pixels);
[[nodiscard]] bool JPEG_12_Bit_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                                      std::span<uint8_t> pixels);
[[nodiscard]] bool JPEG_LS_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                                  std::span<uint8_t> pixels);
[[nodiscard]] bool JPEG_2000_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                                    std::span<uint8_t> pixels);

/// This one also turns components of the given colour into RGB.
[[nodiscard]] bool JPEG_8_Bit_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                                     Stream_Colour colour, std::span<uint8_t> pixels);

/// `Decode_Frame` for whichever of the JPEG kinds the stream is.
[[nodiscard]] bool Decode_JPEG_Frame(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                                     std::string_view photometric, std::span<uint8_t> pixels);

/// Both are always false, like `Report_Error`.
bool Report_Damaged(Window_Handle context, const char* kind, const char* reason);
bool Report_Unsupported_Compression(Window_Handle context, const char* name);

inline constexpr const char* Ends_Early = "the stream ends before the image does";
inline constexpr const char* Two_Headers = "the stream describes its image in two ways";

template <class Sample>
std::span<Sample> As_Samples(std::span<uint8_t> pixels) {
    return {reinterpret_cast<Sample*>(pixels.data()), pixels.size() / sizeof(Sample)};
}

/// Calls `work` with `pixels` as unsigned samples of the layout's size.
template <class Work>
void With_Samples(const Frame_Layout& layout, std::span<uint8_t> pixels, Work work) {
    switch (layout.bits_allocated) {
        case 8: return work(pixels);
        case 16: return work(As_Samples<uint16_t>(pixels));
        default: return work(As_Samples<uint32_t>(pixels));
    }
}

}  // namespace pelm
