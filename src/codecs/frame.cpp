#include "codecs/frame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#include "codecs/decoders.h"
#include "codecs/stream_header.h"
#include "foundation/message.h"
#include "foundation/parallel.h"
#include "image/pixel_view.h"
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
        const auto mask = Low_Bits<Sample>(bits);
        const auto sign = Sign_Bit<Sample>(bits);
        for (Sample& sample : samples) sample = Sign_Extended(sample, mask, sign);
    });
}

Stream_Colour Colour_Of(std::string_view photometric) {
    const bool is_YBR = photometric.starts_with("YBR_FULL") || photometric.starts_with("YBR_PARTIAL");
    if (is_YBR) return Stream_Colour::YBR;
    return photometric.starts_with("RGB") ? Stream_Colour::RGB : Stream_Colour::Unknown;
}

bool Decode_RLE_Frame(Window_Handle context, const Bytes& stream, const Frame_Layout& layout, Stream_Colour colour,
                      std::span<uint8_t> pixels, Frame_Scratch& scratch) {
    if (!RLE_Decode(context, stream, layout, pixels, scratch)) return false;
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

bool Check_Frame_Layout(Window_Handle context, const Frame_Layout& layout) {
    const bool whole_samples = layout.bits_allocated == 8 || layout.bits_allocated == 16 || layout.bits_allocated == 32;
    if (whole_samples && layout.size() != 0) return true;
    return Report_Error(context, "Unable to decompress an image of %dx%dx%d samples of %d bits", layout.columns,
                        layout.rows, layout.samples, layout.bits_allocated);
}

bool Decode_Frame(Window_Handle context, NEMA_Compression_Code compression, const Bytes& stream,
                  const Frame_Layout& layout, std::string_view photometric, std::span<uint8_t> pixels,
                  Frame_Scratch& scratch) {
    if (!Check_Frame_Layout(context, layout)) return false;
    if (layout.size() > pixels.size()) {
        return Report_Error(context, "Unable to decompress an image of %dx%dx%d samples of %d bits", layout.columns,
                            layout.rows, layout.samples, layout.bits_allocated);
    }
    pixels = pixels.first(layout.size());

    if (compression == NEMA_Compression_Code::RLE) {
        return Decode_RLE_Frame(context, stream, layout, Colour_Of(photometric), pixels, scratch);
    }
    if (compression >= NEMA_Compression_Code::JPEG_1 && compression <= NEMA_Compression_Code::JPEG_2000) {
        return Decode_JPEG_Frame(context, stream, layout, photometric, pixels);
    }
    if (compression == NEMA_Compression_Code::ACR_NEMA) return Report_Unsupported_Compression(context, "ACR-NEMA");
    return Report_Error(context, "Unknown compression code %d", To_Number(compression));
}

namespace {

/// Lowers `least` to `value` where that is lower. A failed exchange reloads `least`, which only ever falls, so the loop
/// ends as soon as `least` is at or below `value`, whoever lowered it.
void Lower_To(std::atomic<size_t>& least, size_t value) {
    for (size_t seen = least.load(); value < seen && !least.compare_exchange_weak(seen, value);) {
    }
}

/// What one frame leaves behind until the calling thread reports it, in frame order: the messages and the overrun mark
/// of its read and its decode, which reach the program only from that thread, an exception from either (as when memory
/// runs out), and whether both were done.
class Frame_Outcome {
public:
    /// Runs a step of the frame wherever the loop runs it, holding back what the program would see: both scopes take
    /// what the step sends on the thread that runs it.
    bool Attempt(size_t frame, size_t slot, const Frame_Step& step) {
        const Message_Capture capture(messages_);
        const Overrun_Watch watch;
        try {
            done_ = step(frame, slot);
        } catch (...) {
            exception_ = std::current_exception();
            done_ = false;
        }
        overran_ = overran_ || watch.Tripped();
        return done_;
    }

    /// Whether the loop goes on past the frame, which can be told without reporting it.
    bool Passed() const { return done_ && !exception_; }

    /// Shows what the frame left as a plain loop would have, and tells whether the loop goes on past it.
    bool Replay() const {
        Progress_Step();
        Message_Replay(messages_);
        if (overran_) Overrun_Watch::Mark();
        if (exception_) std::rethrow_exception(exception_);
        return done_;
    }

private:
    std::vector<Held_Message> messages_;
    std::exception_ptr exception_;
    bool overran_ = false;
    bool done_ = false;
};

/// The frames of one loop, in runs that the threads take in order. A thread reads and decodes each frame of its runs in
/// turn, in a slot of its own, so that what is read and not yet decoded is one frame for each thread, and the slot's
/// memory stays in that thread's cache. The calling thread reports the frames that are over after each run it takes,
/// so that progress shows during the loop, and the rest at the end.
class Frame_Loop {
public:
    Frame_Loop(size_t count, size_t run, const Frame_Step& read, const Frame_Step& decode)
        : read_(read), decode_(decode), run_(run), frames_(count), first_failure_(count) {}

    size_t Runs() const { return (frames_.size() + run_ - 1) / run_; }

    /// The part of one thread, which alone uses `slot` meanwhile: runs, until none is left.
    void Work(size_t slot) {
        for (size_t run; (run = next_run_.fetch_add(1, std::memory_order_relaxed)) < Runs();) {
            const size_t end = std::min(frames_.size(), (run + 1) * run_);
            // A frame left alone ends the loop where it stands, as a failure without a message.
            for (size_t frame = run * run_; frame < end && !Past_Failure(frame) && !Load_Stopping(); ++frame) {
                Frame_Outcome& outcome = frames_[frame].outcome;
                if (!outcome.Attempt(frame, slot, read_) || !outcome.Attempt(frame, slot, decode_)) {
                    Lower_To(first_failure_, frame);
                }
                frames_[frame].done.store(true, std::memory_order_release);
            }
            if (std::this_thread::get_id() == caller_) Report_Passed();
        }
    }

    /// Reports the frames not yet reported, up to the first that failed. Once every frame is over.
    bool Replay() {
        for (; reported_ < frames_.size(); ++reported_) {
            if (!frames_[reported_].outcome.Replay()) return false;
        }
        return true;
    }

private:
    /// A line of the cache of its own, so that the threads of neighbouring frames do not slow each other.
    struct alignas(64) Frame {
        std::atomic<bool> done = false;
        Frame_Outcome outcome;
    };

    /// A frame after one that failed is never reported, so it need not be read or decoded. The failure is read
    /// relaxed: a stale value is higher than the true one, which lets a frame past the failure through and costs no
    /// more than its work, while every frame before the failure is always read and decoded.
    bool Past_Failure(size_t frame) const { return frame > first_failure_.load(std::memory_order_relaxed); }

    /// Reports the frames over that the loop goes on past; what ends the loop waits for `Replay`.
    void Report_Passed() {
        for (; reported_ < frames_.size() && frames_[reported_].done.load(std::memory_order_acquire); ++reported_) {
            if (!frames_[reported_].outcome.Passed()) return;
            static_cast<void>(frames_[reported_].outcome.Replay());
        }
    }

    const Frame_Step& read_;
    const Frame_Step& decode_;
    size_t run_;
    std::vector<Frame> frames_;
    std::atomic<size_t> next_run_ = 0;
    std::atomic<size_t> first_failure_;
    const std::thread::id caller_ = std::this_thread::get_id();
    size_t reported_ = 0;  ///< on the calling thread alone
};

/// A thread is handed at least this much of the pixels at a time, so that the handing costs little beside the work.
constexpr size_t Least_Run_Bytes = 256 * 1024;

}  // namespace

size_t Frames_Per_Run(size_t frame_size) {
    return std::clamp<size_t>(Least_Run_Bytes / std::max<size_t>(frame_size, 1), 1, Least_Run_Bytes);
}

bool Decode_Each_Frame(size_t count, size_t frame_size, const Frame_Step& read, const Frame_Step& decode) {
    Frame_Loop loop(count, Frames_Per_Run(frame_size), read, decode);
    Progress_Range(static_cast<int>(std::min<size_t>(count, INT32_MAX)));  // a step for each frame, as it is reported
    // Each item is a thread's part, and its index that thread's slot: no more items than the pool's threads.
    static_assert(Frame_Slots >= Most_Pool_Threads);
    Parallel_For(std::min(loop.Runs(), Pool_Threads()), [&loop](size_t slot) { loop.Work(slot); });
    return loop.Replay();
}

bool Starts_Frame(const Bytes& fragment) { return Stream_Kind_Of(fragment) != Stream_Kind::Unknown; }

void YBR_To_RGB(const Frame_Layout& layout, std::span<uint8_t> pixels) {
    if (layout.samples != 3 || layout.bits_allocated > 16) return;
    const bool bits_known = layout.bits_stored > 0 && layout.bits_stored <= layout.bits_allocated;
    const int bits = bits_known ? layout.bits_stored : layout.bits_allocated;
    With_Samples(layout, pixels, [bits](auto samples) { Convert_YBR(samples, bits); });
}

}  // namespace pelm
