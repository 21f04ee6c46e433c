#include "codecs/frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "codecs/decoders.h"
#include "codecs/stream_header.h"
#include "foundation/message.h"
#include "foundation/parallel.h"
#include "image/reader.h"

namespace pelm {
namespace {

template <class Sample>
void Convert_YBR(std::span<Sample> samples, int bits) {
    const auto fixed = [](double factor) { return int64_t{std::lround(factor * 65536)}; };
    const int64_t top = (1 << bits) - 1;
    const auto channel = [top](int64_t value) { return static_cast<Sample>(std::clamp<int64_t>(value >> 16, 0, top)); };
    const int64_t half = fixed(0.5), red_in_red = fixed(1.402), blue_in_blue = fixed(1.772);
    const int64_t blue_in_green = fixed(0.344136), red_in_green = fixed(0.714136);
    for (size_t i = 0; i + 3 <= samples.size(); i += 3) {
        const int64_t luma = (int64_t{samples[i]} << 16) + half;
        const int64_t blue = samples[i + 1] - (1 << (bits - 1));
        const int64_t red = samples[i + 2] - (1 << (bits - 1));
        samples[i] = channel(luma + red_in_red * red);
        samples[i + 1] = channel(luma - blue_in_green * blue - red_in_green * red);
        samples[i + 2] = channel(luma + blue_in_blue * blue);
    }
}

/// Spreads samples that fill the front of `pixels` over all of it, last first.
void Widen(std::span<uint8_t> pixels, size_t from, size_t to) {
    for (size_t i = pixels.size() / to; i-- > 0;) {
        uint32_t sample = 0;
        std::memcpy(&sample, &pixels[i * from], from);
        std::memcpy(&pixels[i * to], &sample, to);
    }
}

void Extend_Sign(const Frame_Layout& layout, int bits, std::span<uint8_t> pixels) {
    if (bits < 1 || bits >= layout.bits_allocated) return;
    With_Samples(layout, pixels, [bits]<class Sample>(std::span<Sample> samples) {
        const auto sign = static_cast<Sample>(1U << (bits - 1));
        const auto mask = static_cast<Sample>(2U * sign - 1);
        for (Sample& sample : samples) sample = static_cast<Sample>(((sample & mask) ^ sign) - sign);
    });
}

Stream_Colour Colour_Of(std::string_view photometric) {
    const bool is_YBR = photometric.starts_with("YBR_FULL") || photometric.starts_with("YBR_PARTIAL");
    if (is_YBR) return Stream_Colour::YBR;
    return photometric.starts_with("RGB") ? Stream_Colour::RGB : Stream_Colour::Unknown;
}

bool Decode_RLE_Frame(Window_Handle context, const Bytes& stream, const Frame_Layout& layout, Stream_Colour colour,
                      std::span<uint8_t> pixels) {
    if (!RLE_Decode(context, stream, layout, pixels)) return false;
    if (colour == Stream_Colour::YBR) YBR_To_RGB(layout, pixels);
    if (layout.is_signed) Extend_Sign(layout, layout.bits_stored, pixels);
    return true;
}

bool Run_Decoder(Window_Handle context, const Bytes& stream, const Stream_Header& header, std::span<uint8_t> pixels) {
    const Frame_Layout& layout = header.layout;
    bool done = false;
    switch (header.decoder) {
        case JPEG_Decoder_Code::Lossless: done = JPEG_Lossless_Decode(context, stream, layout, pixels); break;
        case JPEG_Decoder_Code::JPEG_LS: done = JPEG_LS_Decode(context, stream, layout, pixels); break;
        case JPEG_Decoder_Code::JPEG_2000: done = JPEG_2000_Decode(context, stream, layout, pixels); break;
        case JPEG_Decoder_Code::DCT:
        case JPEG_Decoder_Code::Arithmetic:
            if (layout.bits_stored == 8) return JPEG_8_Bit_Decode(context, stream, layout, header.colour, pixels);
            done = JPEG_12_Bit_Decode(context, stream, layout, pixels);
            break;
        default: return Report_Error(context, "JPEG of %d components is not supported here", layout.samples);
    }
    if (done && header.colour == Stream_Colour::YBR) YBR_To_RGB(layout, pixels);
    return done;
}

/// How far the reading of the frames has come, for the threads that wait to decode them.
class Frames_Read {
public:
    /// Ends the reading however its loop ends, so that no thread waits for ever.
    class Closing {
    public:
        explicit Closing(Frames_Read& frames) : frames_(frames) {}
        ~Closing() {
            {
                const std::lock_guard guard(frames_.lock_);
                frames_.closed_ = true;
            }
            frames_.more_.notify_all();
        }
        Closing(const Closing&) = delete;
        Closing& operator=(const Closing&) = delete;

    private:
        Frames_Read& frames_;
    };

    /// The next frame is read.
    void Add() {
        {
            const std::lock_guard guard(lock_);
            ++count_;
        }
        more_.notify_all();
    }

    /// Whether the frame has been read, once that is known.
    bool Wait_For(size_t frame) {
        std::unique_lock guard(lock_);
        more_.wait(guard, [&] { return count_ > frame || closed_; });
        return count_ > frame;
    }

private:
    std::mutex lock_;
    std::condition_variable more_;
    size_t count_ = 0;
    bool closed_ = false;
};

}  // namespace

bool Decode_JPEG_Frame(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                       std::string_view photometric, std::span<uint8_t> pixels) {
    const Overrun_Watch own_watch;  // the decoders say themselves what is wrong with a stream
    Stream_Header header = Stream_Describe(stream);
    if (header.decoder == JPEG_Decoder_Code::None) return Report_Error(context, "%s", header.problem.c_str());

    // Indices stay indices when the frame has a palette of its own.
    if (header.indices && layout.samples == 1) header.layout = *header.indices;
    Frame_Layout& coded = header.layout;
    if (coded.columns != layout.columns || coded.rows != layout.rows || coded.samples != layout.samples ||
        coded.bits_allocated > layout.bits_allocated) {
        return Report_Error(context,
                            "The compressed image (%dx%dx%d, %d bits) is not that of the header (%dx%dx%d, %d bits)",
                            coded.columns, coded.rows, coded.samples, coded.bits_stored, layout.columns, layout.rows,
                            layout.samples, layout.bits_allocated);
    }

    // Many writers leave "RGB" in the header of an image that their JPEG library has converted.
    const Stream_Colour colour = header.subsampled_colour ? Stream_Colour::YBR : Colour_Of(photometric);
    if (colour != Stream_Colour::Unknown && !header.undoes_colour_transform) header.colour = colour;

    // A signed stream's own sign bit holds; in any other the samples are the bit patterns that the header describes.
    // Either way the samples leave here as values, which the pipeline keeps as they are.
    const int sign_bits = coded.is_signed ? coded.bits_stored : layout.bits_stored;
    if (!Run_Decoder(context, stream, header, pixels.first(coded.size()))) return false;
    if (coded.bits_allocated < layout.bits_allocated) Widen(pixels, coded.sample_size(), layout.sample_size());
    if (layout.is_signed) Extend_Sign(layout, sign_bits, pixels);
    return true;
}

bool Decode_Frame(Window_Handle context, NEMA_Compression_Code compression, const Bytes& stream,
                  const Frame_Layout& layout, std::string_view photometric, std::span<uint8_t> pixels) {
    const bool whole_samples = layout.bits_allocated == 8 || layout.bits_allocated == 16 || layout.bits_allocated == 32;
    if (!whole_samples || layout.size() == 0 || layout.size() > pixels.size()) {
        return Report_Error(context, "Unable to decompress an image of %dx%dx%d samples of %d bits", layout.columns,
                            layout.rows, layout.samples, layout.bits_allocated);
    }
    pixels = pixels.first(layout.size());

    if (compression == NEMA_Compression_Code::RLE) {
        return Decode_RLE_Frame(context, stream, layout, Colour_Of(photometric), pixels);
    }
    if (compression >= NEMA_Compression_Code::JPEG_1 && compression <= NEMA_Compression_Code::JPEG_2000) {
        return Decode_JPEG_Frame(context, stream, layout, photometric, pixels);
    }
    if (compression == NEMA_Compression_Code::ACR_NEMA) return Report_Unsupported_Compression(context, "ACR-NEMA");
    return Report_Error(context, "Unknown compression code %d", To_Number(compression));
}

bool Decode_Each_Frame(size_t count, const std::function<bool(size_t)>& read,
                       const std::function<bool(size_t)>& decode) {
    if (std::min(count, Pool_Threads()) <= 1) {
        for (size_t frame = 0; frame < count; ++frame) {
            Progress_Step();
            if (!read(frame) || !decode(frame)) return false;
        }
        return true;
    }

    // What a frame leaves behind until it is reported. Decoders share no state, so a frame's task touches only its
    // stream, its part of the pixels, the results that `decode` keeps for it and this record, and the messages, the
    // overrun mark and the progress hook, which reach the program, wait here for the calling thread.
    struct Outcome {
        std::vector<Held_Message> messages;
        bool overran = false;
        bool done = false;
    };
    std::vector<Outcome> outcomes(count);
    const auto attempt = [&outcomes](size_t frame, const std::function<bool(size_t)>& step) {
        Outcome& outcome = outcomes[frame];
        const Message_Capture capture(outcome.messages);
        const Overrun_Watch watch;
        outcome.done = step(frame);
        outcome.overran = outcome.overran || watch.Tripped();
        return outcome.done;
    };

    // The calling thread reads the frames in order while the pool's threads start on the first of them; a frame
    // after one that failed is not reported, so it need not be read or decoded.
    Frames_Read frames_read;
    std::atomic<size_t> first_failure = count;
    const auto read_all = [&] {
        const Frames_Read::Closing closing(frames_read);
        for (size_t frame = 0; frame < count && frame <= first_failure.load(std::memory_order_relaxed); ++frame) {
            if (!attempt(frame, read)) return;
            frames_read.Add();
        }
    };
    const auto decode_one = [&](size_t frame) {
        if (!frames_read.Wait_For(frame) || frame > first_failure.load(std::memory_order_relaxed)) return;
        if (attempt(frame, decode)) return;
        for (size_t failure = first_failure.load(); frame < failure;)
            first_failure.compare_exchange_weak(failure, frame);
    };
    Parallel_For(count, decode_one, read_all);

    for (size_t frame = 0; frame < count; ++frame) {
        Progress_Step();
        const Outcome& outcome = outcomes[frame];
        Message_Replay(outcome.messages);
        if (outcome.overran) Overrun_Watch::Mark();
        if (!outcome.done) return false;
    }
    return true;
}

bool Starts_Frame(const Bytes& fragment) { return Stream_Kind_Of(fragment) != Stream_Kind::Unknown; }

void YBR_To_RGB(const Frame_Layout& layout, std::span<uint8_t> pixels) {
    if (layout.samples != 3 || layout.bits_allocated > 16) return;
    const bool bits_known = layout.bits_stored > 0 && layout.bits_stored <= layout.bits_allocated;
    const int bits = bits_known ? layout.bits_stored : layout.bits_allocated;
    With_Samples(layout, pixels, [bits](auto samples) { Convert_YBR(samples, bits); });
}

bool Report_Damaged(Window_Handle context, const char* kind, const char* reason) {
    return Report_Error(context, "Damaged %s data: %s", kind, reason);
}

bool Report_Unsupported_Compression(Window_Handle context, const char* name) {
    return Report_Error(context, "The %s compression is not supported", name);
}

}  // namespace pelm
