// DICOM RLE (PS3.5 annex G): one PackBits segment for each byte of each sample, the most significant first.

#include <algorithm>
#include <array>
#include <cstring>

#include "codecs/decoders.h"
#include "foundation/allocate.h"
#include "platform/memory.h"

namespace pelm {
namespace {

constexpr int64_t Header_Size = 64;
constexpr size_t Most_Segments = 15;
constexpr int Longest_Run = 128;
constexpr int No_Operation = -128;

// Runs are copied in whole chunks, so a plane has room for one run more than it needs.
constexpr int Chunk = 32;
constexpr size_t Plane_Slack = Longest_Run;

/// A chunk of each byte value. With it a repeat is a copy like a literal, and noisy images, in which short runs of the
/// two kinds alternate at random, cost no mispredicted branch.
constexpr auto Repeats = [] {
    std::array<std::array<uint8_t, Chunk>, 256> chunks{};
    for (size_t value = 0; value < chunks.size(); ++value) chunks[value].fill(static_cast<uint8_t>(value));
    return chunks;
}();

/// Fills `count` bytes of `plane`; false when the segment holds fewer. Out of line, the loop keeps to registers.
[[gnu::noinline]] bool Expand_Segment(std::span<const uint8_t> segment, uint8_t* plane, size_t count) {
    const uint8_t* in = segment.data();
    const uint8_t* const in_end = in + segment.size();
    uint8_t* out = plane;
    uint8_t* const out_end = plane + count;

    while (in_end - in > Longest_Run && out < out_end) {
        const ptrdiff_t code = static_cast<int8_t>(*in);
        if (code == No_Operation) [[unlikely]] {
            ++in;
            continue;
        }
        const ptrdiff_t repeat = code >> 7;  // all ones for a repeat, zero for a literal
        const ptrdiff_t length = (code ^ repeat) - repeat + 1;
        const std::array sources{in + 1, Repeats[in[1]].data()};
        const uint8_t* const source = sources[repeat & 1];
        std::memcpy(out, source, Chunk);
        if (length > Chunk) {
            for (int at = Chunk; at < Longest_Run; at += Chunk) std::memcpy(out + at, source + (at & ~repeat), Chunk);
        }
        in += (code & ~repeat) + 2;
        out += length;
    }

    // The last runs, where a whole chunk would reach past the segment.
    while (in_end - in >= 2 && out < out_end) {
        const ptrdiff_t code = static_cast<int8_t>(*in++);
        if (code >= 0) {
            const ptrdiff_t length = std::min(code + 1, in_end - in);
            out = std::copy_n(in, length, out);
            in += length;
        } else if (code != No_Operation) {
            out = std::fill_n(out, 1 - code, *in++);
        }
    }
    return out >= out_end;
}

/// Weaves planes into pixels of a byte from each. Out of line and with the planes passed one by one, it is vectorised.
[[gnu::noinline]] void Weave(std::span<uint8_t> pixels, const auto*... planes) {
    uint8_t* out = pixels.data();
    for (size_t i = 0, count = pixels.size() / sizeof...(planes); i < count; ++i) ((*out++ = planes[i]), ...);
}

void Weave_Planes(std::span<uint8_t> pixels, std::span<const uint8_t*> planes) {
    switch (planes.size()) {
        case 1: return Weave(pixels, planes[0]);
        case 2: return Weave(pixels, planes[0], planes[1]);
        case 3: return Weave(pixels, planes[0], planes[1], planes[2]);
        default:
            for (size_t byte = 0; byte < planes.size(); ++byte) {
                const uint8_t* in = planes[byte];
                for (size_t at = byte; at < pixels.size(); at += planes.size()) pixels[at] = *in++;
            }
    }
}

}  // namespace

bool RLE_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout, std::span<uint8_t> pixels,
                Frame_Scratch& scratch) {
    if (!stream.has(0, Header_Size)) return Report_Damaged(context, "RLE", "no segment table");
    const Bytes table = stream.with_order(Byte_Order::Little);
    const size_t sample_size = layout.sample_size();
    const size_t count = layout.samples * sample_size;
    if (count > Most_Segments || table.u32(0) != count) {
        return Report_Damaged(context, "RLE", "the number of segments does not suit the pixels");
    }
    if (pixels.size() / (Longest_Run / 2) > stream.span().size()) return Report_Damaged(context, "RLE", Ends_Early);

    const size_t plane_size = layout.pixel_count() + Plane_Slack;
    if (scratch.planes.size() < count * plane_size) {
        auto planes = Allocate_Buffer(context, "planes", {count, plane_size}, Buffer::Fill::None);
        if (!planes) return false;
        scratch.planes = std::move(*planes);
        Prefault_Memory(scratch.planes.writable());
    }
    uint8_t* const scratch_start = scratch.planes.writable().data();

    std::array<const uint8_t*, Most_Segments> planes{};
    for (size_t i = 0; i < count; ++i) {
        const auto entry = static_cast<int64_t>(4 + 4 * i);
        const int64_t start = table.u32(entry);
        const int64_t end = i + 1 < count ? table.u32(entry + 4) : stream.size();
        if (start < Header_Size || !stream.has(start, end - start)) {
            return Report_Damaged(context, "RLE", "a segment lies outside the frame");
        }
        uint8_t* const plane = scratch_start + i * plane_size;
        if (!Expand_Segment(stream.sub(start, end - start).span(), plane, layout.pixel_count())) {
            return Report_Damaged(context, "RLE", Ends_Early);
        }
        planes[i ^ (sample_size - 1)] = plane;  // reverses the bytes of each sample
    }
    Prefault_Memory(pixels);
    Weave_Planes(pixels, std::span(planes).first(count));
    return true;
}

}  // namespace pelm
