#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/frame.h"

// Encoders for the tests, the fuzzer's seeds and the benchmark.

namespace pelm::test {

using Stream = std::vector<uint8_t>;

/// A frame with its samples as numbers, those of a pixel side by side.
struct Test_Frame {
    Frame_Layout layout;
    std::vector<int> samples;

    int At(size_t x, size_t y, size_t component) const {
        return samples[(y * layout.columns + x) * layout.samples + component];
    }

    /// As a decoder should give it.
    Stream Plain() const;
};

/// Slopes with uniform noise of `noise_bits` over them, within the bits stored and the sign.
Test_Frame Noisy_Frame(const Frame_Layout& layout, int noise_bits, unsigned seed = 1);

struct JPEG_Options {
    int predictor = 1;         ///< lossless only
    int point_transform = 0;   ///< lossless only
    int restart_interval = 0;  ///< in coded units
    bool interleaved = true;
    int first_sampling = 1;  ///< DCT only: both factors of the first component
};

Stream Encode_RLE(const Test_Frame& frame);
Stream Encode_JPEG_Lossless(const Test_Frame& frame, const JPEG_Options& options = {});

/// Sequential, of 8 or 12 bits, with quantization steps of 1 and 2 and no colour conversion.
Stream Encode_JPEG_DCT(const Test_Frame& frame, const JPEG_Options& options = {});

Stream Encode_JPEG_LS(const Test_Frame& frame, bool interleaved = true);

/// Lossless; a bare code stream, or a JP2 file. All components but the first keep one sample in `colour_step` each way.
Stream Encode_JPEG_2000(const Test_Frame& frame, bool boxed = false, unsigned colour_step = 1);

/// A stream that another encoder wrote, with the frame that it was written from.
struct Written_Stream {
    const char* name;
    Test_Frame frame;
    Stream stream;
};

/// High-throughput JPEG-2000 code streams, lossless: grey of 8 and of 12 bits, and colour of 8.
const std::vector<Written_Stream>& High_Throughput_Streams();

enum class Deflate_Wrapper { None, Zlib, Gzip };
Stream Encode_Deflate(std::span<const uint8_t> bytes, Deflate_Wrapper wrapper);

}  // namespace pelm::test
