#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "codecs/frame.h"
#include "codecs/jpeg.h"
#include "codecs/stream_header.h"
#include "dicom_reader/modality_table.h"
#include "dicom_reader/nema.h"
#include "dicom_reader/palette.h"
#include "dicom_reader/pixel_data.h"
#include "foundation/allocate.h"
#include "foundation/parallel.h"
#include "image/reader.h"
#include "image/reformat.h"
#include "platform/memory.h"

namespace pelm {
namespace {

using Compression = NEMA_Compression_Code;

Frame_Layout Layout_Of(const Image_Header& ima) {
    const Image_Group_Pixel& g2 = ima.g2;
    return {ima.x, ima.y, g2.pix_plane, g2.pix_store, g2.pix_size, g2.pix_signed};
}

// ---- Compressed frames ----

/// The memory that a frame's stream is read into, and the decoder's scratch, reused by the frames that later have its
/// slot: fresh memory for each frame would cost a page fault for each of its pages. The frames of one input may be read
/// into several slots at once.
class Stream_Slot {
public:
    bool Holds(size_t frame) const { return held_ == frame; }

    bool Read(const Input& input, const Storage_NEMA& storage, size_t frame) {
        held_.reset();
        if (!Fill(input, storage, frame)) return false;
        held_ = frame;
        return true;
    }

    /// The stream last read, sharing the memory.
    Bytes Stream() const { return memory_.bytes().sub(0, static_cast<int64_t>(size_)); }

    /// What the decoder keeps for the next frame of this slot.
    Frame_Scratch& Scratch() { return scratch_; }

private:
    bool Fill(const Input& input, const Storage_NEMA& storage, size_t frame) {
        const auto fragments = Frame_Fragments(storage, frame);
        const int32_t size = storage.image_size[frame];
        if (fragments.size() <= 1) {
            const int32_t offset = storage.file_offset[frame];
            if (offset >= 0 && !input.Require(offset, size)) return false;
            return input.Require_Seek(offset) && Make_Room(input.Context(), "buffer", size) &&
                   input.Read_Into_At(offset, Writable());
        }
        if (!Make_Room(input.Context(), "stream", size)) return false;
        std::span<uint8_t> rest = Writable();
        for (const Storage_NEMA::Fragment& fragment : fragments) {
            const size_t count = std::min<size_t>(fragment.size, rest.size());
            if (!input.Read_Into_At(fragment.offset, rest.first(count))) return false;
            rest = rest.subspan(count);
        }
        return true;
    }

    bool Make_Room(Window_Handle context, const char* field, int32_t size) {
        if (size >= 0 && std::cmp_less_equal(size, memory_.size())) {
            size_ = static_cast<size_t>(size);
            return true;
        }
        auto memory = Allocate_Buffer(context, field, {size}, Buffer::Fill::None);
        if (!memory) return false;
        memory_ = std::move(*memory);
        size_ = memory_.size();
        Prefault_Memory(memory_.writable());  // at once, rather than a fault for each page as it is read into
        return true;
    }

    std::span<uint8_t> Writable() { return memory_.writable().first(size_); }

    Buffer memory_;
    size_t size_ = 0;
    std::optional<size_t> held_;
    Frame_Scratch scratch_;
};

/// The layout of every frame. Stored bits may lie high in their word, and a stream has them there only if it codes the
/// bits below them too: where that is in doubt, the first frame is read into the first slot to tell.
std::optional<Frame_Layout> Settle_Layout(const Input& input, const Storage_NEMA& storage, Image_Header& ima,
                                          Stream_Slot& first) {
    Frame_Layout layout = Layout_Of(ima);
    Image_Group_Pixel& g2 = ima.g2;
    if (layout.samples != 1) return layout;
    if (storage.compression != Compression::RLE && g2.high_bit >= g2.pix_size) {
        if (!first.Read(input, storage, 0)) return std::nullopt;
        if (Stream_Describe(first.Stream()).layout.bits_stored <= g2.high_bit) {
            g2.high_bit = Saturate<uint8_t>(g2.pix_size - 1);
        }
    }
    layout.bits_stored = std::max<uint16_t>(layout.bits_stored, g2.high_bit + 1);
    return layout;
}

std::optional<Buffer> Decode_Frames(Input& input, const Storage_NEMA& storage, Image_Header& ima) {
    const Window_Handle context = input.Context();
    const auto frames = static_cast<size_t>(Image_Frame_Count(ima));
    // A stream codes samples, not the packing of native cells: each of them is decoded into a byte.
    if (ima.g2.pix_store < 8 && storage.compression != Compression::RLE) ima.g2.pix_store = 8;
    if (storage.image_size.size() < frames) {
        Report_Error(context, "The pixel data holds only %zu of %zu frames", storage.image_size.size(), frames);
        return std::nullopt;
    }
    // The decoders refuse the layout anyway; memory is not to be sized from a field that is out of its bounds.
    if (!Check_Frame_Layout(context, Layout_Of(ima))) return std::nullopt;
    auto pixels = Allocate_Buffer(context, "ima->data", {frames, Layout_Of(ima).size()}, Buffer::Fill::None);
    if (!pixels) return std::nullopt;
    // At once and in large pages where the system has them, rather than a fault for each page in every decoder.
    Prefault_Shared(pixels->writable());

    std::vector<Stream_Slot> slots(std::min(frames, Frame_Slots));
    const auto settled = slots.empty() ? Layout_Of(ima) : Settle_Layout(input, storage, ima, slots[0]);
    if (!settled) return std::nullopt;
    const Frame_Layout layout = *settled;

    const std::span<uint8_t> all = pixels->writable();
    const auto read = [&](size_t frame, size_t slot) {
        return slots[slot].Holds(frame) || slots[slot].Read(input, storage, frame);
    };
    const auto decode = [&](size_t frame, size_t slot) {
        const std::span<uint8_t> target = all.subspan(frame * layout.size(), layout.size());
        return Decode_Frame(context, storage.compression, slots[slot].Stream(), layout, ima.g2.pix_photometric, target,
                            slots[slot].Scratch());
    };
    if (!Decode_Each_Frame(frames, layout.size(), read, decode)) return std::nullopt;
    return pixels;
}

// ---- Native frames ----

/// Bits are counted from the lowest of the first byte.
void Drop_Leading_Bits(std::span<uint8_t> bytes, size_t count) {
    const auto byte = [bytes](size_t at) { return at < bytes.size() ? bytes[at] : 0; };
    for (size_t at = 0; at < bytes.size(); ++at) {
        bytes[at] = static_cast<uint8_t>((byte(at + count / 8) | byte(at + count / 8 + 1) << 8) >> count % 8);
    }
}

/// The samples as the file arranges them, but in the machine's byte order.
/// The bytes that the native frames take, from `ima_offset` on.
int64_t Native_Size(const Storage_NEMA& storage, const Image_Header& ima) {
    const int64_t unit = storage.swapped_words ? 16 : 8;
    const auto bits = Checked_Product({Stored_Frame_Bits(ima, storage.subsampled), Image_Frame_Count(ima)});
    const int64_t units = (std::min(bits.value_or(INT64_MAX), INT64_MAX / 2) + storage.skipped_bits + unit - 1) / unit;
    return units * unit / 8;
}

std::optional<Buffer> Read_Samples(Input& input, const Storage_NEMA& storage, const Image_Header& ima) {
    auto samples = input.Seek(ima.ima_offset) ? input.Read_Buffer(Native_Size(storage, ima)) : std::nullopt;
    if (!samples) return std::nullopt;

    if (storage.swapped_words) Reorder_Fields(samples->writable(), sizeof(uint16_t), Byte_Order::Big);
    if (storage.skipped_bits != 0) Drop_Leading_Bits(samples->writable(), storage.skipped_bits);
    const size_t width = ima.g2.pix_store / 8;
    if (width == 2 || width == 4 || width == 8) Reorder_Fields(samples->writable(), width, ima.g2.pix_swap);
    return samples;
}

/// Gives the samples of each pixel side by side. `source_of(pixel, channel)` is a sample's index in a stored frame.
template <class Source_Of>
std::optional<Buffer> Interleave(Window_Handle context, const Image_Header& ima, const Buffer& stored, bool subsampled,
                                 Source_Of source_of) {
    const Frame_Layout layout = Layout_Of(ima);
    auto pixels = Allocate_Buffer(context, "ima->data", {ima.z, ima.t, layout.size()}, Buffer::Fill::None);
    if (!pixels) return std::nullopt;

    const size_t stored_samples = Stored_Frame_Bits(ima, subsampled) / layout.bits_allocated;
    const auto gather = [&]<class Sample>(Sample) {
        const Sample* frame = stored.samples<Sample>().data();
        Sample* target = pixels->writable<Sample>().data();
        for (int64_t left = Image_Frame_Count(ima); left > 0; --left, frame += stored_samples) {
            for (size_t pixel = 0; pixel < layout.pixel_count(); ++pixel) {
                for (size_t channel = 0; channel < layout.samples; ++channel)
                    *target++ = frame[source_of(pixel, channel)];
            }
        }
    };
    if (layout.bits_allocated == 8) gather(uint8_t{});
    if (layout.bits_allocated == 16) gather(uint16_t{});
    if (layout.bits_allocated == 32) gather(uint32_t{});
    return pixels;
}

std::optional<Buffer> Read_Native(Input& input, const Storage_NEMA& storage, const Image_Header& ima) {
    const Window_Handle context = input.Context();
    const Image_Group_Pixel& g2 = ima.g2;
    const bool is_colour = g2.pix_plane > 1 || storage.subsampled;
    const bool whole_samples = g2.pix_store == 8 || g2.pix_store == 16 || g2.pix_store == 32;
    if (is_colour && (!whole_samples || g2.pix_plane < 3 || (storage.subsampled && g2.pix_plane != 3))) {
        Report_Error(context, "Colour of %d samples of %d bits is not supported", g2.pix_plane, g2.pix_store);
        return std::nullopt;
    }
    auto pixels = Read_Samples(input, storage, ima);
    if (!pixels || !is_colour) return pixels;

    if (storage.subsampled) {
        pixels = Interleave(context, ima, *pixels, true, [](size_t pixel, size_t channel) {
            return pixel / 2 * 4 + (channel == 0 ? pixel % 2 : channel + 1);
        });
    } else if (g2.pix_kind == Pixel_Kind::Planar) {
        const auto plane = static_cast<size_t>(Image_Frame_Pixels(ima));
        pixels = Interleave(context, ima, *pixels, false,
                            [plane](size_t pixel, size_t channel) { return channel * plane + pixel; });
    }
    if (pixels && g2.pix_photometric.starts_with("YBR_FULL")) YBR_To_RGB(Layout_Of(ima), pixels->writable());
    return pixels;
}

}  // namespace

bool NEMA_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const auto* storage = Image_Storage<Storage_NEMA>(context, ima);
    if (!storage) return false;
    if (storage->file_offset.empty()) return Report_Error(context, "The file holds no pixel data");
    if (storage->compression == Compression::ACR_NEMA) {
        return Report_Error(context, "The ACR-NEMA compression of this file is not supported");
    }
    // The pipeline sees only the first frame's offset. Native frames are one stored region; compressed frames are
    // read fragment by fragment, with item tags between them.
    const bool is_native = storage->compression == Compression::None;
    std::vector<Pixel_Region> regions;
    if (is_native) regions.push_back({ima.ima_offset, Native_Size(*storage, ima)});
    for (const int32_t offset : is_native ? std::span<const int32_t>() : std::span(storage->file_offset)) {
        regions.push_back({offset});
    }
    for (const auto& fragment : storage->fragments) regions.push_back({fragment.offset});
    if (!Image_Require_Pixels_Outside_Header(context, ima, regions)) return false;

    auto input = Image_Open_Data(context, ima);
    if (!input) return false;
    auto pixels = is_native ? Read_Native(*input, *storage, ima) : Decode_Frames(*input, *storage, ima);
    if (!pixels) return false;

    Image_Group_Pixel& g2 = ima.g2;
    // A lossless syntax gives back the stored cells bit for bit, so they are masked as native cells are; only the
    // values of a lossy syntax stand as decoded, since an overshoot there is a real value.
    if (is_native || !storage->lossy) g2.pix_origin = Pixel_Origin::Stored;
    g2.pix_swap = Byte_Order::Little;
    if (g2.pix_plane > 1) {
        g2.pix_kind = Pixel_Kind::Interleaved;
        g2.pix_photometric = "RGB";
        Image_Fill_Colour_Words(ima, *pixels);
    }
    pixels = Image_Read_Process(context, ima, std::move(*pixels));
    if (pixels && Has_Palette(g2) && !Is_Palette(g2.pix_type)) pixels = Apply_Palette(context, ima, *pixels);
    if (pixels && storage->modality_table) {
        ima.data = std::move(*pixels);
        pixels = Look_Up_Values(context, ima, *storage->modality_table);
        ima.data = {};
    }
    if (!pixels) return false;

    // The record no longer describes the stored pixels, and every image of a split would get a copy of the storage.
    NEMA_Free_Header(context, ima);
    ima.data = std::move(*pixels);
    return true;
}

std::any NEMA_Copy_Compression(Window_Handle context, const Image_Header& source) {
    Trace_Entry(context, Level::Trace_4);
    return source.g2.storage;
}

void NEMA_Free_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_4);
    ima.g2.storage.reset();
}

bool DICOM_Read_Pixels(Window_Handle context, Image_Header& ima) {
    const NEMA_Transfer_Mode quirk = Quirk_Of(ima.NEMA_transfert);
    const bool is_JPEG_file = quirk == NEMA_Transfer_Mode::AMICAS || quirk == NEMA_Transfer_Mode::Fischer;
    return is_JPEG_file ? JPEG_Read_Image(context, ima) : NEMA_Read_Image(context, ima);
}

}  // namespace pelm
