#include "image/reformat.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

#include "foundation/allocate.h"
#include "foundation/message.h"
#include "image/pixel_view.h"
#include "image/pixels.h"
#include "image/reader.h"

namespace pelm {
namespace {

using Byte_Span = std::span<const uint8_t>;

/// A record with two samples per pixel is read as if it had one.
int Samples_Per_Pixel(const Image_Header& ima) { return ima.g2.pix_plane > 2 ? ima.g2.pix_plane : 1; }

/// Whether unused bits end each frame.
bool Frames_Are_Padded(const Image_Header& ima) {
    return Image_Raw_Frame_Bits(ima) % 8 != 0 && (ima.frame_gap != 0 || !ima.ima_offset_vect.empty());
}

/// Calls `visit` with a value of the unsigned type that is `width` bytes wide, if there is one.
template <class Visit>
void Visit_Width(int width, Visit visit) {
    if (width == 1) visit(uint8_t{});
    if (width == 2) visit(uint16_t{});
    if (width == 4) visit(uint32_t{});
}

Buffer Close_Gaps(const Image_Header& ima, Buffer raw) {
    const auto frame = static_cast<size_t>(Image_Raw_Frame_Size(ima));
    const auto frames = static_cast<size_t>(Image_Frame_Count(ima));
    uint8_t* bytes = raw.writable().data();
    for (size_t index = 0; index < frames; ++index) {
        std::memmove(bytes + index * frame, bytes + index * frame + (index + 1) * ima.frame_gap, frame);
    }
    return raw.slice(0, frames * frame);
}

// ---- Unpacking ----

/// Single bits come lowest first, wider fields highest first.
template <int Bits>
void Unpack_Fields(Byte_Span packed, std::span<uint8_t> values) {
    constexpr size_t Per_Byte = 8 / Bits;
    const auto unpack = [](uint8_t byte, uint8_t* target, size_t count) {
        for (size_t k = 0; k < count; ++k) {
            target[k] = static_cast<uint8_t>(byte >> (Bits == 1 ? k : 8 - Bits * (k + 1)) & ((1 << Bits) - 1));
        }
    };
    const size_t whole = values.size() / Per_Byte;
    for (size_t at = 0; at < whole; ++at) unpack(packed[at], &values[at * Per_Byte], Per_Byte);
    if (const size_t rest = values.size() % Per_Byte) unpack(packed[whole], &values[whole * Per_Byte], rest);
}

using Pair_Unpacker = Sample_Pair (*)(uint8_t, uint8_t, uint8_t);

/// The last group of an odd number of values has no third byte.
template <Pair_Unpacker Unpack>
Sample_Pair Pair_At(Byte_Span packed, size_t at) {
    const auto byte = [packed](size_t index) { return index < packed.size() ? packed[index] : uint8_t{0}; };
    return Unpack(byte(at), byte(at + 1), byte(at + 2));
}

template <Pair_Unpacker Unpack>
void Unpack_Pairs(Byte_Span packed, std::span<uint16_t> values) {
    const size_t pairs = values.size() / 2;
    for (size_t index = 0; index < pairs; ++index) {
        const Sample_Pair pair = Unpack(packed[3 * index], packed[3 * index + 1], packed[3 * index + 2]);
        values[2 * index] = pair[0];
        values[2 * index + 1] = pair[1];
    }
    if (values.size() % 2 != 0) values.back() = Pair_At<Unpack>(packed, 3 * pairs)[0];
}

struct Nibble_Order {
    Sample_Pair (*pair_at)(Byte_Span packed, size_t at);
    void (*unpack)(Byte_Span packed, std::span<uint16_t> values);
};

template <Pair_Unpacker Unpack>
constexpr Nibble_Order Order_Of{Pair_At<Unpack>, Unpack_Pairs<Unpack>};

constexpr std::array Nibble_Orders{Order_Of<Image_Unpack_12_A>, Order_Of<Image_Unpack_12_B>,
                                   Order_Of<Image_Unpack_12_C>, Order_Of<Image_Unpack_12_D>};

/// No header says how the nibbles lie, but neighbours are alike: the right order gives the smallest jumps.
/// Any tie goes to the last one.
const Nibble_Order& Choose_Nibble_Order(Byte_Span packed, size_t value_count) {
    constexpr size_t Probes = 30;
    const size_t step = value_count / 2 / Probes * 3;
    std::array<int, Nibble_Orders.size()> jumps{};
    for (size_t order = 0; order < jumps.size(); ++order) {
        for (size_t probe = 0; probe < Probes; ++probe) {
            const Sample_Pair pair = Nibble_Orders[order].pair_at(packed, probe * step);
            jumps[order] += std::abs(pair[0] - pair[1]);
        }
    }
    const auto* least = std::ranges::min_element(jumps);
    return std::ranges::count(jumps, *least) == 1 ? Nibble_Orders[least - jumps.data()] : Nibble_Orders.back();
}

/// Calls `unpack` for each stretch of samples that starts on a byte.
template <class Value, class Unpack>
void Unpack_Runs(const Image_Header& ima, Byte_Span packed, std::span<Value> values, Unpack unpack) {
    if (!Frames_Are_Padded(ima)) return unpack(packed, values);
    const auto frame = static_cast<size_t>(Image_Raw_Frame_Size(ima));
    const auto count = static_cast<size_t>(Image_Frame_Pixels(ima) * Samples_Per_Pixel(ima));
    for (size_t index = 0; index < values.size() / count; ++index) {
        unpack(packed.subspan(index * frame, frame), values.subspan(index * count, count));
    }
}

void Unpack_12_Bits(const Image_Header& ima, Byte_Span packed, std::span<uint16_t> values) {
    const Nibble_Order* order = nullptr;
    Unpack_Runs(ima, packed, values, [&order](Byte_Span run, std::span<uint16_t> run_values) {
        if (!order) order = &Choose_Nibble_Order(run, run_values.size());
        order->unpack(run, run_values);
    });
    if (!ima.g2.pix_signed) return;
    constexpr int Sign = 0x800;
    for (uint16_t& value : values) value = static_cast<uint16_t>((value ^ Sign) - Sign);
}

void Report_Unsupported_Packing(Window_Handle context, const Image_Header& ima) {
    Report_Error(context, "unsupported \"pixel store\" value (=" MARK_BLUE "%d" MARK_BLACK ") !", ima.g2.pix_store);
    if (ima.name.empty()) return;
    Error_Fct(context, Error_Level, "    " MARK_BOLD "\t\t file: " MARK_BLUE "%s ", ima.name.c_str());
}

std::optional<Buffer> Unpack(Window_Handle context, Image_Header& ima, const Buffer& packed) {
    const int bits = ima.g2.pix_store;
    const int width = bits / 8 + 1;
    const uint64_t count = Image_Pixel_Count(ima) * Samples_Per_Pixel(ima);
    Error_Fct(context, Level::Trace_3, "--> unpacking pixels");
    Error_Fct(context, Level::Trace_3, "--> %" PRIu64 " bytes at %d bits to %" PRIu64 " bytes at %d bits",
              count * bits / 8, bits, count * width, width * 8);
    if (bits != 1 && bits != 2 && bits != 4 && bits != 12) {
        Report_Unsupported_Packing(context, ima);
        return std::nullopt;
    }

    auto unpacked = Allocate_Buffer(context, "buf3", {count, width}, Buffer::Fill::None);
    if (!unpacked) return std::nullopt;
    switch (bits) {
        case 1: Unpack_Runs(ima, packed.samples(), unpacked->writable(), Unpack_Fields<1>); break;
        case 2: Unpack_Runs(ima, packed.samples(), unpacked->writable(), Unpack_Fields<2>); break;
        case 4: Unpack_Runs(ima, packed.samples(), unpacked->writable(), Unpack_Fields<4>); break;
        default: Unpack_12_Bits(ima, packed.samples(), unpacked->writable<uint16_t>()); break;
    }
    ima.g2.pix_store = static_cast<uint16_t>(width * 8);
    return unpacked;
}

// ---- Whole samples ----

void Swap_Sample_Bytes(Window_Handle context, const Image_Header& ima, Buffer& pixels) {
    const int width = ima.g2.pix_store / 8;
    if (ima.g2.pix_swap == Byte_Order::Little || (width != 2 && width != 4)) return;
    const size_t size = Image_Pixel_Count(ima) * Samples_Per_Pixel(ima) * width;
    Error_Fct(context, Level::Trace_3, "--> %s %zu image bytes", width == 2 ? "Swapping" : "Inversing words for", size);
    Reorder_Fields(pixels.writable().first(size), width, Byte_Order::Big);
}

std::optional<Buffer> Merge_Planes(Window_Handle context, Image_Header& ima, const Buffer& planes) {
    Error_Fct(context, Level::Trace_3, "--> merging pixel planes");
    const size_t count = Image_Pixel_Count(ima);
    const size_t channels = ima.g2.pix_plane;
    const int width = ima.g2.pix_store / 8;
    auto merged = Allocate_Buffer(context, "ret", {count, channels, width});
    if (!merged) return std::nullopt;
    Visit_Width(width, [&]<class Sample>(Sample) {
        const Sample* source = planes.samples<Sample>().data();
        Sample* target = merged->writable<Sample>().data();
        for (size_t channel = 0; channel < channels; ++channel) {
            for (size_t k = 0; k < count; ++k) target[k * channels + channel] = source[channel * count + k];
        }
    });
    ima.g2.pix_kind = Pixel_Kind::Interleaved;
    return merged;
}

void Exchange_Channels(const Image_Header& ima, Buffer& pixels, size_t first, size_t second) {
    const size_t channels = ima.g2.pix_plane;
    const size_t end = Image_Pixel_Count(ima) * channels;
    Visit_Width(ima.g2.pix_store / 8, [&]<class Sample>(Sample) {
        Sample* samples = pixels.writable<Sample>().data();
        for (size_t at = 0; at < end; at += channels) std::swap(samples[at + first], samples[at + second]);
    });
}

/// For colour of bytes or of unpacked samples, `pix_swap` tells the order of the channels, as if each were a byte
/// of one number.
void Order_Channels(Window_Handle context, const Image_Header& ima, Buffer& pixels) {
    const Byte_Order order = ima.g2.pix_swap;
    if (!Has(order, Byte_Order::Big)) return;
    if (ima.g2.pix_plane == 3) {
        Error_Fct(context, Level::Trace_3, "--> RGB re-ordering");
        Exchange_Channels(ima, pixels, 0, 2);
    } else if (ima.g2.pix_plane == 4) {
        Error_Fct(context, Level::Trace_3, "--> RGBA re-ordering");
        if (order == Byte_Order::Big) {
            Exchange_Channels(ima, pixels, 0, 3);
            Exchange_Channels(ima, pixels, 1, 2);
        } else if (order == Byte_Order::Reversed_Words) {
            Exchange_Channels(ima, pixels, 0, 2);
        }
    }
}

/// Many writers leave the fourth byte 0 and do not mean an invisible picture.
void Make_Opaque_If_Invisible(const Image_Header& ima, Buffer& pixels) {
    constexpr uint32_t Alpha = 0xFF000000;
    if (ima.g2.pix_plane != 4 || ima.g2.pix_store != 8) return;
    const size_t count = Image_Pixel_Count(ima);
    if (std::ranges::any_of(pixels.samples<uint32_t>().first(count), [](uint32_t rgba) { return rgba & Alpha; }))
        return;
    for (uint32_t& rgba : pixels.writable<uint32_t>().first(count)) rgba |= Alpha;
}

constexpr uint16_t Join(int high, int middle, int low) {
    return static_cast<uint16_t>((high & 0xF) << 8 | (middle & 0xF) << 4 | (low & 0xF));
}

}  // namespace

Sample_Pair Image_Unpack_12_A(uint8_t b0, uint8_t b1, uint8_t b2) {
    return {Join(b1 >> 4, b0, b0 >> 4), Join(b2, b2 >> 4, b1)};
}

Sample_Pair Image_Unpack_12_B(uint8_t b0, uint8_t b1, uint8_t b2) {
    return {Join(b1, b0 >> 4, b0), Join(b2 >> 4, b2, b1 >> 4)};
}

Sample_Pair Image_Unpack_12_C(uint8_t b0, uint8_t b1, uint8_t b2) {
    return {Join(b0 >> 4, b0, b1 >> 4), Join(b1, b2 >> 4, b2)};
}

Sample_Pair Image_Unpack_12_D(uint8_t b0, uint8_t b1, uint8_t b2) {
    return {Join(b0, b0 >> 4, b1), Join(b1 >> 4, b2, b2 >> 4)};
}

int64_t Image_Raw_Frame_Bits(const Image_Header& ima) {
    return Image_Frame_Pixels(ima) * Samples_Per_Pixel(ima) * ima.g2.pix_store;
}

int64_t Image_Raw_Frame_Size(const Image_Header& ima) { return (Image_Raw_Frame_Bits(ima) + 7) / 8; }

std::optional<int64_t> Image_Raw_Size(const Image_Header& ima) {
    if (ima.frame_gap < 0) return std::nullopt;
    if (ima.frame_gap != 0 || Frames_Are_Padded(ima)) {
        return Checked_Product({Image_Frame_Count(ima), Image_Raw_Frame_Size(ima) + ima.frame_gap});
    }
    const auto bits = Checked_Product({Image_Frame_Count(ima), Image_Raw_Frame_Bits(ima)});
    if (!bits) return std::nullopt;
    return *bits / 8 + (*bits % 8 != 0 ? 1 : 0);
}

std::optional<Buffer> Image_Read_Process(Window_Handle context, Image_Header& ima, Buffer raw) {
    Trace_Entry(context, Level::Trace_3);
    const int64_t needed = Image_Raw_Size(ima).value_or(INT64_MAX);
    if (std::cmp_less(raw.size(), needed)) {
        Report_Error(context, "End of File while reading: (%zu /vs/ %" PRId64 ")", raw.size(), needed);
        return std::nullopt;
    }
    // Without samples, the size of the buffer puts no bound on the dimensions.
    if (Image_Raw_Frame_Bits(ima) == 0 || needed == 0) return raw;

    std::optional<Buffer> pixels = ima.frame_gap != 0 ? Close_Gaps(ima, std::move(raw)) : std::move(raw);
    const Pixel_Type type = ima.g2.pix_type;
    if (Is_Float(type) || Is_Palette(type)) return pixels;

    const bool packed = ima.g2.pix_store % 8 != 0;
    if (packed) pixels = Unpack(context, ima, *pixels);
    if (!pixels) return std::nullopt;
    if (Samples_Per_Pixel(ima) == 1) {
        if (!packed) Swap_Sample_Bytes(context, ima, *pixels);
        return pixels;
    }

    if (ima.g2.pix_kind != Pixel_Kind::Interleaved) pixels = Merge_Planes(context, ima, *pixels);
    if (!pixels) return std::nullopt;
    // Wider samples keep the order of their channels: the flag is then the byte order of each, as for grey.
    if (!packed && ima.g2.pix_store > 8) {
        Swap_Sample_Bytes(context, ima, *pixels);
    } else {
        Order_Channels(context, ima, *pixels);
    }
    Make_Opaque_If_Invisible(ima, *pixels);
    return pixels;
}

void Image_Fill_Colour_Words(Image_Header& ima, Buffer& pixels) {
    const int unused = 16 - ima.g2.pix_size;
    if (ima.g2.pix_store != 16 || unused <= 0) return;
    for (uint16_t& sample : pixels.writable<uint16_t>()) sample = static_cast<uint16_t>(sample << unused);
    Image_Set_Bits(ima, 16, 16, false);
}

bool Image_Attach_Pixels(Window_Handle context, Image_Header& ima, Buffer raw) {
    auto pixels = Image_Read_Process(context, ima, std::move(raw));
    if (pixels) ima.data = std::move(*pixels);
    return pixels.has_value();
}

bool Image_Attach_Stored(Window_Handle context, Image_Header& ima, Buffer raw) {
    ima.g2.pix_origin = Pixel_Origin::Stored;
    return Image_Attach_Pixels(context, ima, std::move(raw));
}

void Image_Hold_Decoded_Values(Window_Handle context, Image_Header& ima) {
    Image_Group_Pixel& g2 = ima.g2;
    const bool is_long = g2.pix_type == Pixel_Type::Int32 || g2.pix_type == Pixel_Type::UInt32;
    const bool is_byte = g2.pix_type == Pixel_Type::Int8 || g2.pix_type == Pixel_Type::UInt8;
    const int word_bits = is_long ? 32 : is_byte ? 8 : 16;
    if (g2.pix_origin != Pixel_Origin::Decoded || !(Is_Word(g2.pix_type) || is_long || is_byte)) return;
    if (g2.high_bit + 1 >= word_bits || !Image_Has_All_Pixels(ima)) return;

    // The words are read whole, in the record's sign: what a decoder wrote is a value, not a field of bits.
    Value_Range range;
    const size_t count = static_cast<size_t>(Image_Pixel_Count(ima));
    const auto add = [&]<class Word>(Word) {
        range.Add(Plain_View<Word>{ima.data.samples<Word>().data()}, 0, count, g2.pix_fill);
    };
    if (is_long) {
        g2.pix_signed ? add(int32_t{}) : add(uint32_t{});
    } else if (is_byte) {
        g2.pix_signed ? add(int8_t{}) : add(uint8_t{});
    } else {
        g2.pix_signed ? add(int16_t{}) : add(uint16_t{});
    }
    if (range.valid == 0) return;
    const auto bits_of = [&](int64_t value) {
        const auto magnitude = static_cast<uint64_t>(value < 0 ? ~value : value);
        return std::bit_width(magnitude) + (g2.pix_signed ? 1 : 0);
    };
    const int needed = static_cast<int>(std::max(bits_of(range.min), bits_of(range.max)));
    if (needed <= g2.high_bit + 1) return;

    Error_Fct(context, Level::Trace_3, "--> decoded values from %" PRId64 " to %" PRId64 " need %d bits (high bit %d)",
              range.min, range.max, needed, g2.high_bit);
    // Values whose stored bits lie high in their words stay shifted down by as much.
    const int shift = std::max(g2.high_bit + 1 - g2.pix_size, 0);
    g2.high_bit = static_cast<uint8_t>(needed - 1);
    g2.pix_size = static_cast<uint16_t>(needed - shift);
}

}  // namespace pelm
