#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "image/image_header.h"
#include "image/pixel_view.h"
#include "platform/window_handle.h"

namespace pelm {

/// Float pixels are mapped onto the integers from 0 to this.
inline constexpr int32_t Float_Display_Max = 32767;

/// Finds `pix_min` and `pix_max` among the pixels that are not `pix_fill`, and their real values. A range that is
/// already there (`pix_max` above `pix_min`) stays. 8-bit and colour records get that of their type, without a scan.
void Image_Image_Min_Max(Window_Handle context, Image_Header& ima);

/// The same, forgetting the range that is there.
void Image_Recompute_Range(Window_Handle context, Image_Header& ima);

/// The same, unless `range_scanned` says that the result would be the range that is there. A step that changes the
/// pixels, their type or the fill value clears that flag.
void Image_Refresh_Range(Window_Handle context, Image_Header& ima);

/// `pix_max` - `pix_min`, but for 16-bit words without a lowest or highest value that lies within 256 of its end of the
/// type: a background, padding or saturation value there says nothing about how the rest was read.
int64_t Image_Inner_Range(const Image_Header& ima);

/// The scan behind `Image_Inner_Range`, for the 16-bit words of a record whose range is `pix_min` to `pix_max`, to be
/// fed in runs of any length.
class Inner_Extremes {
public:
    /// Backgrounds and paddings lie at or just beside an end of the type; the negative paddings that an unsigned
    /// header misreads (-1000, -1024, -2000 and lower) lie far inside it.
    static constexpr int64_t End_Margin = 256;

    template <class Word>
    static Inner_Extremes For(const Image_Group_Pixel& g2) {
        using Limits = std::numeric_limits<Word>;
        Inner_Extremes inner(g2);
        inner.drops_lowest_ = g2.pix_min - int64_t{Limits::min()} < End_Margin;
        inner.drops_highest_ = int64_t{Limits::max()} - g2.pix_max < End_Margin;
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
    explicit Inner_Extremes(const Image_Group_Pixel& g2)
        : low_end_(g2.pix_min), high_end_(g2.pix_max), fill_(g2.pix_fill) {}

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
