#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "image/image_header.h"
#include "image/pixel_view.h"
#include "platform/window_handle.h"

namespace pelm {

/// Float pixels are mapped onto the integers from 0 to this.
inline constexpr int32_t Float_Display_Max = 32767;

/// The smallest and largest pixel value that is not `pix_fill`.
struct Pixel_Range {
    int32_t min = 0;
    int32_t max = UINT8_MAX;  ///< also the range of a record without a valid pixel
    bool scanned = false;     ///< found among the pixels, not given by the type, so the two have real values
    uint64_t valid = 0;       ///< the pixels that count
    /// The wrapping sum of all values, where the scan that found the range read them all: it spares another pass.
    std::optional<uint32_t> sum;

    int64_t width() const { return int64_t{max} - min; }
};

/// The range of the record's pixels as they stand: colour, 8-bit and float records (whose mapping
/// `Image_Image_Float_Range` has chosen) get that of their type without a scan.
Pixel_Range Image_Scan_Range(const Image_Header& ima);

/// Makes `range` the record's, with the real values of its ends where it was found among the pixels. The pipeline
/// calls this once, where the pixel values are final; the steps before it that need a range scan for their own.
void Image_Image_Min_Max(Window_Handle context, Image_Header& ima, const Pixel_Range& range);

/// `range.width()`, but for 16-bit words without a lowest or highest value that lies within 256 of its end of the
/// type: a background, padding or saturation value there says nothing about how the rest was read. `range` is what
/// `Image_Scan_Range` gives for the record.
int64_t Image_Inner_Range(const Image_Header& ima, const Pixel_Range& range);

/// The scan behind `Image_Inner_Range`, for the 16-bit words of a record whose range is `range`, to be fed in runs of
/// any length.
class Inner_Extremes {
public:
    /// Backgrounds and paddings lie at or just beside an end of the type; the negative paddings that an unsigned
    /// header misreads (-1000, -1024, -2000 and lower) lie far inside it.
    static constexpr int64_t End_Margin = 256;

    template <class Word>
    static Inner_Extremes For(const Pixel_Range& range, int32_t fill) {
        using Limits = std::numeric_limits<Word>;
        Inner_Extremes inner(range, fill);
        inner.drops_lowest_ = range.min - int64_t{Limits::min()} < End_Margin;
        inner.drops_highest_ = int64_t{Limits::max()} - range.max < End_Margin;
        return inner;
    }

    /// Whether a value is set aside at all; without one the width is that of the range.
    bool needs_scan() const { return drops_lowest_ || drops_highest_; }

    template <class View>
    void Add(View view, size_t first, size_t count) {
        using Value = decltype(view[0]);
        using Lane = std::make_signed_t<Value>;
        using Limits = std::numeric_limits<Lane>;
        const Fill_Test<Value> is_fill(fill_);
        const auto lowest = static_cast<Value>(low_end_);
        const auto highest = static_cast<Value>(high_end_);
        Lane low = Limits::max();
        Lane high = Limits::min();
        for (size_t index = first; index < first + count; ++index) {
            const Value value = view[index];
            const auto skip = static_cast<Lane>(
                is_fill(value) | (drops_lowest_ & (value == lowest)) | (drops_highest_ & (value == highest)) ? -1 : 0);
            low = std::min(low, Unless_Skipped(To_Lane(value), skip, Limits::max()));
            high = std::max(high, Unless_Skipped(To_Lane(value), skip, Limits::min()));
        }
        if (low > high) return;
        low_ = std::min<int64_t>(low_, From_Lane<Value>(low));
        high_ = std::max<int64_t>(high_, From_Lane<Value>(high));
    }

    /// Takes in what another run of the same record found.
    void Add(const Inner_Extremes& run) {
        low_ = std::min(low_, run.low_);
        high_ = std::max(high_, run.high_);
    }

    int64_t width() const {
        if (!needs_scan()) return high_end_ - low_end_;
        return high_ > low_ ? high_ - low_ : 0;
    }

private:
    Inner_Extremes(const Pixel_Range& range, int32_t fill) : low_end_(range.min), high_end_(range.max), fill_(fill) {}

    template <class Value, class Lane>
    static int64_t From_Lane(Lane lane) {
        return std::is_signed_v<Value> ? lane : static_cast<int64_t>(lane) - std::numeric_limits<Lane>::min();
    }

    int64_t low_end_;
    int64_t high_end_;
    int32_t fill_;
    bool drops_lowest_ = false;
    bool drops_highest_ = false;
    int64_t low_ = std::numeric_limits<int64_t>::max();
    int64_t high_ = std::numeric_limits<int64_t>::min();
};

/// For a float type: chooses the mapping of `data` onto integers unless `float_scale` is set, and folds its inverse
/// into `intercept` and `slope` unless `float_folded` says that this was done.
void Image_Image_Float_Range(Window_Handle context, Image_Header& ima, const Buffer& data);

}  // namespace pelm
