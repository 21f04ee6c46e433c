#include "image/generic_read.h"

#include <algorithm>
#include <cinttypes>

#include "foundation/allocate.h"
#include "foundation/parallel.h"
#include "image/reader.h"
#include "image/reformat.h"
#include "platform/memory.h"

namespace pelm {
namespace {

/// Small enough for the progress hook to be called regularly.
constexpr size_t Chunk_Size = 1 << 20;

/// Up to this many bytes of frames, it does not matter how many of them lie at the same place.
constexpr int64_t Harmless_Overlap = 64 << 20;

/// A reader may lower `file_size` to confine the pixels to a part of its input; it says nothing of a companion file.
int64_t Data_Size(const Image_Header& ima, const Input& input) {
    return Image_Data_In_Header_Input(ima) ? std::min<int64_t>(ima.file_size, input.Size()) : input.Size();
}

bool Require_Data(Window_Handle context, int64_t data_size, int64_t offset, int64_t count) {
    const int64_t available = offset < 0 ? 0 : std::max<int64_t>(data_size - offset, 0);
    return (offset >= 0 && available >= count) ||
           Report_Error(context, "End of File while reading: (%" PRId64 " /vs/ %" PRId64 ")", available, count);
}

/// A writer may store a repeated frame once, but a file that gives its size several times over is damaged.
bool Require_Little_Overlap(const Input& input, int64_t bytes) {
    return bytes <= Harmless_Overlap + 2 * input.Size() ||
           Report_Error(input.Context(), "The frames overlap (%" PRId64 " bytes from a file of %" PRId64 ")", bytes,
                        input.Size());
}

/// Thrown by a chunk that could not be read, once it has said why.
struct Chunk_Not_Read {};

/// New memory that a read is about to fill from its start, in large pages: a chunk is too small for them, and small
/// pages cost more to get than to fill. Several threads clear it ahead of the read, side by side; one clears each page
/// as the read reaches it, while it is in the cache.
void Ready_For_Read(std::span<uint8_t> memory) {
    if (Pool_Threads() > 1) return Prefault_Shared(memory);
    Prefer_Large_Pages(std::as_writable_bytes(memory));
}

std::optional<Buffer> Read_Contiguous(Window_Handle context, const Image_Header& ima, Input& input, int64_t size) {
    Error_Fct(context, Level::Trace_1, "--> reading %dx%dx%dx%d x %d bytes at offset %08X from %s", ima.x, ima.y, ima.z,
              ima.t, ima.g2.pix_store / 8, static_cast<unsigned>(ima.ima_offset), ima.file_data.c_str());
    if (!Require_Data(context, Data_Size(ima, input), ima.ima_offset, size)) return std::nullopt;
    auto buffer = Allocate_Buffer(context, "buffer", {size}, Buffer::Fill::None);
    if (!buffer || !input.Seek(ima.ima_offset)) return std::nullopt;
    Ready_For_Read(buffer->writable());

    const std::span<uint8_t> all = buffer->writable();
    const size_t chunks = (all.size() + Chunk_Size - 1) / Chunk_Size;
    Progress_Range(static_cast<int>(chunks));
    // A run of chunks is read side by side, a chunk on each thread; the progress is told and a stop seen between runs.
    const size_t run = std::max<size_t>(Pool_Threads(), 1);
    for (size_t first = 0; first < chunks; first += run) {
        if (Load_Stopping()) return std::nullopt;
        const size_t count = std::min(run, chunks - first);
        try {
            Parallel_For_In_Order(count, 1, [&](size_t index) {
                const size_t at = (first + index) * Chunk_Size;
                const std::span<uint8_t> chunk = all.subspan(at, std::min(Chunk_Size, all.size() - at));
                if (!input.Read_Into_At(ima.ima_offset + static_cast<int64_t>(at), chunk)) throw Chunk_Not_Read{};
            });
        } catch (const Chunk_Not_Read&) {
            return std::nullopt;  // its messages are out, and none of the chunks after it
        }
        for (size_t step = 0; step < count; ++step) Progress_Step();  // once the chunks are read
    }
    return buffer;
}

std::optional<Buffer> Read_Frames(Window_Handle context, const Image_Header& ima, Input& input, int64_t size) {
    // Each offset is that of the frame's gap, as `ima_offset` is for a single frame.
    const int64_t frames = Image_Frame_Count(ima);
    const int64_t frame_size = size / std::max<int64_t>(frames, 1);
    const auto offsets = std::span(ima.ima_offset_vect).first(frames);
    for (const int32_t offset : offsets) {
        if (!Require_Data(context, Data_Size(ima, input), offset, frame_size)) return std::nullopt;
    }
    if (!Require_Little_Overlap(input, size)) return std::nullopt;
    auto buffer = Allocate_Buffer(context, "buffer", {size}, Buffer::Fill::None);
    if (!buffer) return std::nullopt;

    const std::span<uint8_t> target = buffer->writable();
    Ready_For_Read(target);

    Progress_Range(static_cast<int>(offsets.size()));
    for (size_t i = 0; i < offsets.size(); ++i) {
        Error_Fct(context, Level::Trace_1, "--> reading frame[%zu] %dx%d x %d bytes at offset %08X from %s", i, ima.x,
                  ima.y, ima.g2.pix_store / 8, static_cast<unsigned>(offsets[i]), ima.file_data.c_str());
        if (Load_Stopping() || !input.Seek(offsets[i]) || !input.Read_Into(target.subspan(i * frame_size, frame_size)))
            return std::nullopt;
        Progress_Step();
    }
    return buffer;
}

}  // namespace

bool Image_Read_Generic(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const bool by_frame = !ima.ima_offset_vect.empty();
    if (by_frame && std::ssize(ima.ima_offset_vect) < Image_Frame_Count(ima)) {
        return Report_Missing_Frame_Offsets(context, ima);
    }
    auto input = Image_Open_Data(context, ima);
    if (!input) return false;

    const int64_t size = Image_Raw_Size(ima).value_or(INT64_MAX);
    auto raw = by_frame ? Read_Frames(context, ima, *input, size) : Read_Contiguous(context, ima, *input, size);
    return raw && Image_Attach_Stored(context, ima, std::move(*raw));
}

bool Overlap_Tally::Add(Window_Handle context, const Image_Header& ima, int64_t bytes) {
    int64_t& total = totals_[{ima.file_data, ima.input_buffer.chars().data()}];
    total += bytes;
    if (total <= Harmless_Overlap) return true;
    const auto input = Image_Open_Data(context, ima);
    return input && Require_Little_Overlap(*input, total);
}

bool Report_Missing_Frame_Offsets(Window_Handle context, const Image_Header& ima) {
    return Report_Error(context, "The header locates only %zu of %" PRId64 " frames", ima.ima_offset_vect.size(),
                        Image_Frame_Count(ima));
}

}  // namespace pelm
