#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "codecs/transfer_syntax.h"
#include "foundation/buffer.h"
#include "foundation/bytes.h"
#include "foundation/parallel.h"
#include "platform/window_handle.h"

namespace pelm {

/// One 2-D image in memory: rows back to back, the samples of a pixel side by side, in the machine's byte order.
struct Frame_Layout {
    uint16_t columns = 0;
    uint16_t rows = 0;
    uint16_t samples = 1;
    uint16_t bits_allocated = 8;  ///< 8, 16 or 32
    uint16_t bits_stored = 8;
    bool is_signed = false;

    size_t pixel_count() const { return size_t{columns} * rows; }
    size_t sample_count() const { return pixel_count() * samples; }
    size_t sample_size() const { return bits_allocated / 8U; }
    size_t size() const { return sample_count() * sample_size(); }
};

/// The bits allocated for samples of that many bits.
constexpr uint16_t Bits_To_Hold(int bits) { return bits <= 8 ? 8 : bits <= 16 ? 16 : 32; }

/// Memory that a decoder keeps from one frame to the next that it decodes, so that a loop over many frames allocates
/// it once for each slot rather than once for each frame.
struct Frame_Scratch {
    Buffer planes;  ///< RLE's segments, expanded
};

/// Whether frames of `layout` can be decoded at all: whole samples of 8, 16 or 32 bits, and some of them. Before memory
/// is sized from the layout; otherwise gives false after a message.
[[nodiscard]] bool Check_Frame_Layout(Window_Handle context, const Frame_Layout& layout);

/// Decodes one compressed DICOM frame (its fragments joined) into `pixels`, which holds `layout.size()` bytes.
///
/// Whatever the file's planar configuration and byte order, the result is as `layout` says; colour is always RGB, since
/// YBR is converted here, and signed samples are sign-extended. Among the JPEG kinds the stream decides which decoder
/// runs, because files mislabel them. A stream that is damaged or does not fit `layout` gives a message and false.
[[nodiscard]] bool Decode_Frame(Window_Handle context, NEMA_Compression_Code compression, const Bytes& stream,
                                const Frame_Layout& layout, std::string_view photometric, std::span<uint8_t> pixels,
                                Frame_Scratch& scratch);

/// The same for a frame on its own.
[[nodiscard]] inline bool Decode_Frame(Window_Handle context, NEMA_Compression_Code compression, const Bytes& stream,
                                       const Frame_Layout& layout, std::string_view photometric,
                                       std::span<uint8_t> pixels) {
    Frame_Scratch scratch;
    return Decode_Frame(context, compression, stream, layout, photometric, pixels, scratch);
}

/// A step of the frame loop for one frame: its index, and the slot that it holds from its read to the end of its
/// decode.
using Frame_Step = std::function<bool(size_t frame, size_t slot)>;

/// The frames that the pool's threads take at a time in a loop over frames of `frame_size` bytes of pixels: enough that
/// handing them over costs little beside their decode.
size_t Frames_Per_Run(size_t frame_size);

/// The slots of a loop over frames are fewer than this, whatever the pool's size, so that a reader can keep that many
/// stream buffers and reuse them.
inline constexpr size_t Frame_Slots = Most_Pool_Threads;

/// The loop of every decode of several frames of `frame_size` bytes of pixels. `read(i, slot)` gets frame i ready and
/// `decode(i, slot)` decodes it; either gives false, after its message, to end the loop. The frames share out over the
/// pool's threads in runs: the thread that takes a frame reads it, then decodes it, in a slot that no other thread
/// uses meanwhile, so that what is read and not yet decoded is a frame for each thread. A step may touch only its
/// frame's slot, its own part of the pixels and its own results, and the input that it reads from must allow reads on
/// several threads at once (`Input::Read_Into_At`).
/// Messages, progress steps and overrun marks come out on the calling thread as a plain loop would give them: frame by
/// frame, read then decode, up to the first frame that fails; an exception from a step leaves after its frame's
/// messages.
[[nodiscard]] bool Decode_Each_Frame(size_t count, size_t frame_size, const Frame_Step& read, const Frame_Step& decode);

/// Whether a fragment begins a JPEG, JPEG-LS or JPEG-2000 stream: the way to find frames without an offset table.
/// Its first 8 bytes are enough.
bool Starts_Frame(const Bytes& fragment);

/// Turns the YBR_FULL pixels of any number of frames of three 8- or 16-bit samples into RGB.
void YBR_To_RGB(const Frame_Layout& layout, std::span<uint8_t> pixels);

}  // namespace pelm
