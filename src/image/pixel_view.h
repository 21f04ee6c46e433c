#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "foundation/byte_order.h"
#include "image/image_header.h"
#include "image/pixels.h"

// The one place that knows how a stored pixel becomes its value. A view is indexed like an array and gives values in
// the narrowest type that holds them, without a branch, so that a loop written once for all views is vectorised for
// each. Views do not check their index: `Visit_Pixels` has checked the buffer.

namespace pelm {

/// A sample with its bytes in the other order, which is how a view reads the other byte order without a copy.
template <class Sample>
constexpr Sample Exchanged(Sample sample) {
    using Bits = std::make_unsigned_t<Sample>;
    auto bits = static_cast<Bits>(sample);
    if constexpr (sizeof(Bits) == 4)
        bits = std::rotl(static_cast<Bits>((bits & 0x00FF00FFU) << 8 | (bits >> 8 & 0x00FF00FFU)), 16);
    if constexpr (sizeof(Bits) == 2) bits = std::rotl(bits, 8);
    return static_cast<Sample>(bits);
}

template <class Sample, bool Swapped = false>
struct Plain_View {
    const Sample* samples;

    Sample operator[](size_t index) const {
        if constexpr (Swapped) return Exchanged(samples[index]);
        return samples[index];
    }
};

/// Whether `fill` is a padding value that values of a view's type can take. `No_Fill` is none, even for 32-bit values,
/// which could hold it.
template <class Value>
constexpr bool Is_Possible_Fill(int32_t fill) {
    return fill != No_Fill && std::in_range<Value>(fill);
}

/// The fill value in the width of a view's values. One that they cannot hold matches none of them.
template <class Value>
class Fill_Test {
public:
    explicit Fill_Test(int32_t fill) : fill_(static_cast<Value>(fill)), possible_(Is_Possible_Fill<Value>(fill)) {}

    bool operator()(Value value) const { return possible_ & (value == fill_); }

private:
    Value fill_;
    bool possible_;
};

/// The bits of `stored` under `mask`, with the top one of them extended upward when `sign` is that bit (0 for
/// unsigned values), for words of 8, 16 and 32 bits. Flipping the sign bit and then taking it away leaves 0 to
/// sign - 1 as they are and moves sign to 2 sign - 1 down to -sign to -1, modulo the word.
template <class Word>
constexpr Word Sign_Extended(Word stored, std::make_unsigned_t<Word> mask, std::make_unsigned_t<Word> sign) {
    return static_cast<Word>(((stored & mask) ^ sign) - sign);
}

/// The mask of the low `bits` of a word, from 1 to all of them.
template <class Word>
constexpr std::make_unsigned_t<Word> Low_Bits(int bits) {
    using Bits = std::make_unsigned_t<Word>;
    return static_cast<Bits>(std::numeric_limits<Bits>::max() >> (std::numeric_limits<Bits>::digits - bits));
}

/// The top one of the low `bits` of a word.
template <class Word>
constexpr std::make_unsigned_t<Word> Sign_Bit(int bits) {
    using Bits = std::make_unsigned_t<Word>;
    return static_cast<Bits>(Bits{1} << (bits - 1));
}

/// Words of which only some bits count. Few images have unused low bits, and a shift by a variable keeps the compiler
/// from working in 16-bit lanes, so that is a case of its own.
template <class Word, bool Shifted, bool Swapped = false>
struct Masked_View {
    using Bits = std::make_unsigned_t<Word>;

    const Word* samples;
    Fill_Test<Word> is_fill;
    Bits mask;  ///< the high bit and all below it
    Bits sign;  ///< the high bit of signed data
    int shift;

    Word operator[](size_t index) const {
        const Word stored = Swapped ? Exchanged(samples[index]) : samples[index];
        auto value = Sign_Extended(stored, mask, sign);
        if constexpr (Shifted) value = static_cast<Word>(value >> shift);  // arithmetic for signed words
        return is_fill(stored) ? stored : value;
    }
};

/// Where a word's stored bits lie. A stored cell's value is its bits from the high bit down, shifted down by the
/// unused bits below them and sign-extended from the high bit for signed data, whatever the width of the word.
template <class Word>
struct Word_Layout {
    using Bits = std::make_unsigned_t<Word>;
    static constexpr int Top_Bit = std::numeric_limits<Bits>::digits - 1;

    Bits mask = 0;
    Bits sign = 0;
    int shift = 0;  ///< below the word's width, so that a shift by it is defined

    explicit Word_Layout(const Image_Group_Pixel& g2) {
        const int high_bit = std::min<int>(g2.high_bit, Top_Bit);
        mask = Low_Bits<Word>(high_bit + 1);
        sign = std::is_signed_v<Word> ? Sign_Bit<Word>(high_bit + 1) : 0;
        shift = std::clamp(high_bit + 1 - g2.pix_size, 0, high_bit);
    }

    bool Is_Whole() const { return mask == std::numeric_limits<Bits>::max() && shift == 0; }

    template <bool Shifted, bool Swapped>
    Masked_View<Word, Shifted, Swapped> View(const Word* samples, Fill_Test<Word> is_fill) const {
        return {samples, is_fill, mask, sign, shift};
    }
};

/// The view of a record's words of 8, 16 or 32 bits, which every reader of stored values goes through. `Swapped` reads
/// the words of the buffer in the other byte order.
template <class Word, bool Swapped = false, class Visit>
void Visit_Words(const Image_Header& ima, Visit&& visit) {
    const Word* samples = ima.data.samples<Word>().data();
    const Word_Layout<Word> layout(ima.g2);
    if (layout.Is_Whole()) return visit(Plain_View<Word, Swapped>{samples});

    const auto is_fill = Fill_Test<Word>(ima.g2.pix_fill);
    if (layout.shift == 0) return visit(layout.template View<false, Swapped>(samples, is_fill));
    visit(layout.template View<true, Swapped>(samples, is_fill));
}

/// Unsigned 32-bit samples come out halved, so that every value fits a pixel value; this is the one place that
/// halves them. What must see the stored values (a reading checked against its header, greys, real values, the probe)
/// takes them from `Unhalved_View` and `Image_Stored_Range`, and a pixel value stands for `Halved_View::Step` of them.
/// The stored values are masked as other words are; padding is matched against the halved values.
struct Halved_View {
    static constexpr uint32_t Step = 2;
    using Stored_View = Masked_View<uint32_t, true>;

    Stored_View stored;

    static int32_t Value(uint32_t sample) { return static_cast<int32_t>(sample / Step); }
    int32_t operator[](size_t index) const { return Value(stored[index]); }
};

/// Whether the record's pixel values are halves of its stored ones.
inline bool Image_Values_Halved(const Image_Header& ima) { return ima.g2.pix_type == Pixel_Type::UInt32; }

/// The stored values behind halved pixel values; nothing for a record of another type or without all its pixels.
inline std::optional<Halved_View::Stored_View> Unhalved_View(const Image_Header& ima) {
    if (!Image_Values_Halved(ima) || !Image_Has_All_Pixels(ima)) return std::nullopt;
    const uint32_t* samples = ima.data.samples<uint32_t>().data();
    return Word_Layout<uint32_t>(ima.g2).View<true, false>(samples, Fill_Test<uint32_t>(No_Fill));
}

/// The smallest and largest stored value behind halved pixel values, padding left out; nothing when there is none.
inline std::optional<std::pair<uint32_t, uint32_t>> Image_Stored_Range(const Image_Header& ima) {
    const auto view = Unhalved_View(ima);
    if (!view) return std::nullopt;
    const auto count = static_cast<size_t>(Image_Frame_Pixels(ima));
    const Fill_Test<int32_t> is_fill(ima.g2.pix_fill);
    std::optional<std::pair<uint32_t, uint32_t>> range;
    for (size_t index = 0; index < count; ++index) {
        const uint32_t sample = (*view)[index];
        if (is_fill(Halved_View::Value(sample))) continue;
        range = range ? std::pair{std::min(range->first, sample), std::max(range->second, sample)}
                      : std::pair{sample, sample};
    }
    return range;
}

/// `Saturate<int32_t>` in bit operations, since a conversion behind a branch is not vectorised. A float of magnitude
/// below 2^31 converts as it is. Any other has its bits cleared, so that it converts to 0, and then gets the limit of
/// its sign, unless its bits are above those of infinity, which makes it not a number.
inline int32_t Saturate_Lane(float value) {
    constexpr auto Too_Large = std::bit_cast<int32_t>(0x1p31F);
    constexpr auto Infinite = std::bit_cast<int32_t>(std::numeric_limits<float>::infinity());
    const auto bits = std::bit_cast<int32_t>(value);
    const int32_t fits = (bits & INT32_MAX) < Too_Large ? -1 : 0;
    const int32_t is_number = (bits & INT32_MAX) <= Infinite ? -1 : 0;
    const int32_t limit = INT32_MAX ^ (bits >> 31);  // INT32_MIN for a negative value
    return static_cast<int32_t>(std::bit_cast<float>(bits & fits)) | (limit & is_number & ~fits);
}

template <Pixel_Type Type>
struct Float_View {
    const uint8_t* bytes;
    Byte_Order order;
    float offset;
    float scale;

    float real(size_t index) const {
        const uint8_t* sample = bytes + index * Bytes_Per_Pixel(Type);
        if constexpr (Type == Pixel_Type::Float_IBM) return Util_Read_Float_IBM(order, sample);
        if constexpr (Type == Pixel_Type::Float_VAX) return Util_Read_Float_VAX(order, sample);
        if constexpr (Type == Pixel_Type::Double) return static_cast<float>(Util_Read_Double(order, sample));
        return Util_Read_Float(order, sample);
    }

    int32_t operator[](size_t index) const { return Saturate_Lane((real(index) - offset) * scale); }
};

template <size_t Channels, size_t Width>
struct Colour_View {
    const uint8_t* bytes;

    int32_t operator[](size_t index) const {
        const auto top_byte = [&](size_t channel) -> uint32_t {
            return bytes[(index * Channels + channel) * Width + Width - 1];
        };
        const uint32_t alpha = Channels == 4 ? top_byte(3) : 0xFF;
        return static_cast<int32_t>(top_byte(0) | top_byte(1) << 8 | top_byte(2) << 16 | alpha << 24);
    }
};

/// Calls `visit` with the view of `data` if `g2` names a float type.
template <class Visit>
void Visit_Floats(const Image_Group_Pixel& g2, const Buffer& data, Visit&& visit) {
    using enum Pixel_Type_Code;
    const uint8_t* bytes = data.samples().data();
    switch (g2.pix_type) {
        case Float: return visit(Float_View<Float>{bytes, g2.pix_swap, g2.float_offset, g2.float_scale});
        case Float_IBM: return visit(Float_View<Float_IBM>{bytes, g2.pix_swap, g2.float_offset, g2.float_scale});
        case Float_VAX: return visit(Float_View<Float_VAX>{bytes, g2.pix_swap, g2.float_offset, g2.float_scale});
        case Double: return visit(Float_View<Double>{bytes, g2.pix_swap, g2.float_offset, g2.float_scale});
        default: return;
    }
}

/// Calls `visit` with the view of the record's pixels, unless it does not have them all.
template <class Visit>
void Visit_Pixels(const Image_Header& ima, Visit&& visit) {
    using enum Pixel_Type_Code;
    if (!Image_Has_All_Pixels(ima)) return;
    const uint8_t* bytes = ima.data.samples().data();
    switch (ima.g2.pix_type) {
        case UInt8: return Visit_Words<uint8_t>(ima, visit);
        case Int8: return Visit_Words<int8_t>(ima, visit);
        case Palette_8: return visit(Plain_View<uint8_t>{bytes});
        case UInt16: return Visit_Words<uint16_t>(ima, visit);
        case Int16: return Visit_Words<int16_t>(ima, visit);
        case Palette_16: return visit(Plain_View<uint16_t>{ima.data.samples<uint16_t>().data()});
        case UInt32: return visit(Halved_View{*Unhalved_View(ima)});
        case Int32: return Visit_Words<int32_t>(ima, visit);
        case RGB_8: return visit(Colour_View<3, 1>{bytes});
        case RGB_16: return visit(Colour_View<3, 2>{bytes});
        case RGB_32: return visit(Colour_View<3, 4>{bytes});
        case RGBA_8: return visit(Colour_View<4, 1>{bytes});
        case RGBA_16: return visit(Colour_View<4, 2>{bytes});
        case RGBA_32: return visit(Colour_View<4, 4>{bytes});
        default: return Visit_Floats(ima.g2, ima.data, visit);
    }
}

/// What every pixel reads as in a record that `Visit_Pixels` passes over.
inline int32_t Missing_Pixel_Value(const Image_Header& ima) { return ima.data.empty() ? 0 : ima.g2.pix_fill; }

/// Moves an unsigned value down into the signed range, where every processor has a vector minimum and maximum.
/// Flipping the top bit is subtracting half the range, modulo the range, so the order of the values is kept.
template <class Value>
constexpr auto To_Lane(Value value) {
    using Lane = std::make_signed_t<Value>;
    return static_cast<Lane>(std::is_signed_v<Value> ? value : value ^ std::numeric_limits<Lane>::min());
}

/// `lane`, or `instead` where `skip` has all its bits set; `skip` is 0 or -1. Xor-ing `lane ^ instead` into `lane`
/// gives `instead`, and the mask lets that through or not, without a branch.
template <class Lane>
constexpr Lane Unless_Skipped(Lane lane, Lane skip, Lane instead) {
    return static_cast<Lane>(lane ^ (skip & (lane ^ instead)));
}

/// The same where only a lane equal to `fill` is ever skipped, so that `fill ^ instead` is known before the loop,
/// which saves the loop of the range a quarter of its time.
template <class Lane>
class Fill_Replaced {
public:
    constexpr Fill_Replaced(Lane fill, Lane instead) : toggle_(static_cast<Lane>(fill ^ instead)) {}

    constexpr Lane operator()(Lane lane, Lane skip) const { return static_cast<Lane>(lane ^ (skip & toggle_)); }

private:
    Lane toggle_;
};

/// The extremes of the values that are not the fill value.
struct Value_Range {
    int64_t min = std::numeric_limits<int64_t>::max();
    int64_t max = std::numeric_limits<int64_t>::min();
    uint64_t valid = 0;
    uint32_t sum = 0;  ///< of all values, padding too; it wraps, and a wrapping sum of parts is that of the whole

    /// Takes in `count` pixels from index `first` on.
    template <class View>
    void Add(View view, size_t first, size_t count, int32_t fill) {
        // Blocks are short enough for a 16-bit counter, which shares its lanes with 16-bit values.
        constexpr size_t Block = 1 << 15;
        for (size_t done = 0; done < count; done += Block) {
            Add_Block(view, first + done, std::min(Block, count - done), fill);
        }
    }

    /// Takes in a range found among other pixels.
    void Add(const Value_Range& other) {
        min = std::min(min, other.min);
        max = std::max(max, other.max);
        valid += other.valid;
        sum += other.sum;
    }

private:
    template <class View>
    void Add_Block(View view, size_t first, size_t count, int32_t fill) {
        using Value = decltype(view[0]);
        using Lane = std::make_signed_t<Value>;
        using Limits = std::numeric_limits<Lane>;
        using Count = std::conditional_t<sizeof(Value) <= 2, uint16_t, uint32_t>;
        Lane low = Limits::max();
        Lane high = Limits::min();
        Count fills = 0;
        uint32_t block_sum = 0;
        if (Is_Possible_Fill<Value>(fill)) {
            // The fill value stands in as the one value that cannot move each extreme.
            const Lane fill_lane = To_Lane(static_cast<Value>(fill));
            const Fill_Replaced to_top(fill_lane, Limits::max());
            const Fill_Replaced to_bottom(fill_lane, Limits::min());
            for (size_t index = first; index < first + count; ++index) {
                const Lane lane = To_Lane(view[index]);
                const auto skip = static_cast<Lane>(-static_cast<Lane>(lane == fill_lane));
                low = std::min(low, to_top(lane, skip));
                high = std::max(high, to_bottom(lane, skip));
                fills = static_cast<Count>(fills - skip);
                block_sum += static_cast<uint32_t>(view[index]);
            }
        } else {
            for (size_t index = first; index < first + count; ++index) {
                low = std::min(low, To_Lane(view[index]));
                high = std::max(high, To_Lane(view[index]));
                block_sum += static_cast<uint32_t>(view[index]);
            }
        }
        sum += block_sum;
        if (fills == count) return;
        min = std::min(min, int64_t{low} - To_Lane(Value{0}));
        max = std::max(max, int64_t{high} - To_Lane(Value{0}));
        valid += count - fills;
    }
};

}  // namespace pelm
