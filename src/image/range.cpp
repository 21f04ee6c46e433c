#include "image/range.h"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/message.h"
#include "foundation/numbers.h"
#include "foundation/parallel.h"
#include "image/pixel_view.h"
#include "image/reader.h"

namespace pelm {
namespace {

/// What the stored-bits view can give: the bits from the high bit down, shifted down by those below the bits stored.
/// Without a high bit, the top one of the bits stored.
Pixel_Range Range_Of_Byte_Type(const Image_Group_Pixel& g2) {
    const int high_bit = std::min<int>(g2.high_bit != 0 ? g2.high_bit : Saturate<uint8_t>(g2.pix_size - 1), 7);
    const int bits = std::clamp<int>(g2.pix_size, 1, high_bit + 1);
    const int top = 1 << (bits - 1);
    return g2.pix_signed ? Pixel_Range{-top, top - 1} : Pixel_Range{0, 2 * top - 1};
}

/// The pixels of a volume are scanned in runs of this many, each on a thread of the pool.
constexpr size_t Scan_Run = size_t{1} << 20;

Pixel_Range Scan_Pixels(const Image_Header& ima) {
    Value_Range range;
    if (ima.data.empty() && ima.g2.pix_fill != 0) range = {0, 0, Image_Pixel_Count(ima)};
    std::optional<uint32_t> sum;
    Visit_Pixels(ima, [&](auto view) {
        const auto parts =
            Parallel_Parts<Value_Range>(Image_Pixel_Count(ima), Scan_Run, [&](size_t first, size_t count) {
                Value_Range part;
                part.Add(view, first, count, ima.g2.pix_fill);
                return part;
            });
        for (const Value_Range& part : parts) range.Add(part);
        sum = range.sum;
        const auto frame = static_cast<size_t>(Image_Frame_Pixels(ima));
        for (size_t first = 0; first < Image_Pixel_Count(ima); first += frame) Progress_Step();
    });
    if (range.valid == 0) return {.scanned = true, .sum = sum};
    return {static_cast<int32_t>(range.min), static_cast<int32_t>(range.max), true, range.valid, sum};
}

/// All of these bits are set in a float that is infinite or not a number.
constexpr int32_t Exponent = 0x7F800000;

constexpr bool Is_Finite(int32_t bits) { return (bits & Exponent) != Exponent; }

/// Turns the bits of a float into an integer that sorts as the floats do, and back. The compiler vectorises the
/// extremes of integers, but not of floats. A float is its sign and its magnitude, and the magnitudes of positive
/// floats already sort as their bits do; reversing all but the sign bit of a negative one puts a larger magnitude
/// lower. Doing that twice undoes it. Minus zero comes just below zero.
constexpr int32_t Sortable(int32_t bits) { return bits ^ (bits >> 31 & INT32_MAX); }

/// Sets `float_min` and `float_max` from the finite samples, if there are any.
void Scan_Floats(Image_Header& ima, const Buffer& data) {
    auto& g2 = ima.g2;
    const size_t count = std::min<uint64_t>(Image_Pixel_Count(ima), data.size() / Bytes_Per_Pixel(g2.pix_type));
    Visit_Floats(g2, data, [&g2, count](auto view) {
        int32_t low = INT32_MAX;
        int32_t high = INT32_MIN;
        for (size_t index = 0; index < count; ++index) {
            const auto bits = std::bit_cast<int32_t>(view.real(index));
            // A sample that is not finite stands in as the one value that cannot move each extreme. A select with a
            // mask, where a branch or a conditional move would keep the loop from being vectorised.
            const int32_t skip = Is_Finite(bits) ? 0 : -1;
            low = std::min(low, Unless_Skipped(Sortable(bits), skip, INT32_MAX));
            high = std::max(high, Unless_Skipped(Sortable(bits), skip, INT32_MIN));
        }
        if (low > high) return;
        g2.float_min = std::bit_cast<float>(Sortable(low));
        g2.float_max = std::bit_cast<float>(Sortable(high));
    });
}

void Choose_Float_Mapping(Image_Header& ima, const Buffer& data) {
    auto& g2 = ima.g2;
    if (g2.float_min == 0 && g2.float_max == 0) Scan_Floats(ima, data);
    const float span = g2.float_max - g2.float_min;
    const float scale = span == 0 ? 1 : Float_Display_Max / span;
    g2.float_offset = g2.float_min;
    g2.float_scale = std::isnormal(scale) ? scale : 1;
}

}  // namespace

Pixel_Range Image_Scan_Range(const Image_Header& ima) {
    const auto& g2 = ima.g2;
    if (g2.pix_plane > 2) return {0, UINT8_MAX};
    if (g2.pix_store <= 8) return Range_Of_Byte_Type(g2);
    if (Is_Float(g2.pix_type)) return {0, Float_Display_Max};
    return Scan_Pixels(ima);
}

void Image_Image_Min_Max(Window_Handle context, Image_Header& ima, const Pixel_Range& range) {
    Trace_Entry(context, Level::Trace_3);
    auto& g2 = ima.g2;
    g2.pix_min = range.min;
    g2.pix_max = range.max;
    // Float records keep the extremes of their floats; a type's range stands for no values.
    if (!range.scanned) return;
    g2.float_min = Image_Pixel_Rescale(g2.pix_min, g2.pix_type, g2.intercept, g2.slope);
    g2.float_max = Image_Pixel_Rescale(g2.pix_max, g2.pix_type, g2.intercept, g2.slope);
    Error_Fct(context, Level::Trace_3, "--> min:%d max:%d with %" PRIu64 " valid pixels", g2.pix_min, g2.pix_max,
              range.valid);
}

namespace {

/// In runs of this many pixels, on the pool's threads.
constexpr size_t Inner_Run = size_t{1} << 20;

template <class Word>
int64_t Inner_Range(const Image_Header& ima, const Pixel_Range& range) {
    Inner_Extremes inner = Inner_Extremes::For<Word>(range, ima.g2.pix_fill);
    if (!inner.needs_scan()) return inner.width();
    const size_t count = Image_Pixel_Count(ima);
    std::vector<Inner_Extremes> runs((count + Inner_Run - 1) / Inner_Run, inner);
    Visit_Words<Word>(ima, [&](auto view) {
        Parallel_For(runs.size(), [&](size_t index) {
            const size_t first = index * Inner_Run;
            runs[index].Add(view, first, std::min(Inner_Run, count - first));
        });
    });
    for (const Inner_Extremes& run : runs) inner.Add(run);
    return inner.width();
}

}  // namespace

int64_t Image_Inner_Range(const Image_Header& ima, const Pixel_Range& range) {
    if (!Image_Has_All_Pixels(ima)) return range.width();
    if (ima.g2.pix_type == Pixel_Type::UInt16) return Inner_Range<uint16_t>(ima, range);
    if (ima.g2.pix_type == Pixel_Type::Int16) return Inner_Range<int16_t>(ima, range);
    return range.width();
}

void Image_Image_Float_Range(Window_Handle context, Image_Header& ima, const Buffer& data) {
    Trace_Entry(context, Level::Trace_3);
    auto& g2 = ima.g2;
    if (!Is_Float(g2.pix_type)) return;
    if (g2.float_scale == 0) Choose_Float_Mapping(ima, data);
    if (!g2.float_folded) {
        g2.intercept += g2.slope * g2.float_offset;
        g2.slope /= g2.float_scale;
        g2.float_folded = true;
    }
    g2.pix_signed = false;
    Error_Fct(context, Level::Trace_1, "min: %f  max: %f", g2.float_min, g2.float_max);
    Error_Fct(context, Level::Trace_1, "scale: %g  offset: %g", g2.float_scale, g2.float_offset);
}

}  // namespace pelm
