#include "image/coherence.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include "foundation/allocate.h"
#include "foundation/message.h"
#include "foundation/parallel.h"
#include "image/pixel_view.h"
#include "image/range.h"
#include "image/reader.h"

namespace pelm {
namespace {

constexpr float Not_A_Number = std::numeric_limits<float>::quiet_NaN();

/// How far apart two values are, in the unsigned type of their width. The distance is below 2^n, so the difference
/// modulo 2^n gives it, negated when it falls: xor with all ones and then adding one is negating. Taking the lower
/// from the higher would keep some of the loops from being vectorised.
template <class Lane>
constexpr auto Distance(Lane left, Lane right) {
    using Step = std::make_unsigned_t<Lane>;
    const auto falling = static_cast<Step>(right < left ? -1 : 0);
    const auto rise = static_cast<Step>(static_cast<Step>(right) - static_cast<Step>(left));
    return static_cast<Step>((rise ^ falling) - falling);
}

/// The differences between valid neighbours.
struct Differences {
    uint64_t sum = 0;
    uint64_t pairs = 0;

    template <class View>
    void Add_Row(View view, size_t first, size_t columns, int32_t fill) {
        using Value = decltype(view[0]);
        using Step = std::make_unsigned_t<Value>;
        const Fill_Test<Value> is_fill(fill);
        // All bits set for a valid value: a mask, since a branch or a conditional move keeps the loop from being
        // vectorised.
        const auto valid = [is_fill](Value value) { return static_cast<Step>(is_fill(value) ? 0 : -1); };
        // A row has fewer than 65536 steps, so narrow sums hold them.
        std::conditional_t<sizeof(Value) <= 2, uint32_t, uint64_t> row_sum = 0;
        uint16_t row_pairs = 0;
        for (size_t index = first; index + 1 < first + columns; ++index) {
            const auto both_valid = static_cast<Step>(valid(view[index]) & valid(view[index + 1]));
            const Step step = Distance(To_Lane(view[index]), To_Lane(view[index + 1]));
            row_sum += static_cast<Step>(step & both_valid);
            row_pairs = static_cast<uint16_t>(row_pairs + (both_valid & 1));
        }
        sum += row_sum;
        pairs += row_pairs;
    }
};

template <class View>
float Mean_Difference(const Image_Header& ima, View view) {
    Differences differences;
    const auto frame = static_cast<size_t>(Image_Frame_Pixels(ima));
    for (size_t first = 0; first < Image_Pixel_Count(ima); first += frame) {
        Progress_Step();
        for (size_t row = 0; row < ima.y; ++row) differences.Add_Row(view, first + row * ima.x, ima.x, ima.g2.pix_fill);
    }
    if (differences.pairs == 0) return Not_A_Number;
    return static_cast<float>(static_cast<double>(differences.sum) / static_cast<double>(differences.pairs));
}

bool Is_Wide_Integer(Pixel_Type type) {
    return Is_Word(type) || type == Pixel_Type::UInt32 || type == Pixel_Type::Int32;
}

Byte_Order Opposite(Byte_Order order) { return order == Byte_Order::Little ? Byte_Order::Big : Byte_Order::Little; }

/// In place: the other readings are measured through views, so only the one chosen is ever written.
void Exchange_Sample_Bytes(Image_Header& ima) {
    const int width = Bytes_Per_Pixel(ima.g2.pix_type);
    Reorder_Fields(ima.data.writable().first(Image_Pixel_Count(ima) * width), width, Byte_Order::Big);
    ima.g2.pix_swap = Opposite(ima.g2.pix_swap);
}

// ---- The first test: bits that the header calls empty ----

enum class Empty_Bits { As_Read, When_Swapped, Inconclusive };

template <class Sample>
uint32_t Bits_In_Use(const Image_Header& ima) {
    Sample bits = 0;
    for (const Sample sample : ima.data.samples<Sample>().first(Image_Pixel_Count(ima))) bits |= sample;
    return static_cast<uint32_t>(bits);
}

Empty_Bits Test_Empty_Bits(Window_Handle context, const Image_Header& ima) {
    const auto& g2 = ima.g2;
    Error_Fct(context, Level::Trace_3, "--> compare bit emplacement in data stream");
    Error_Fct(context, Level::Trace_3, "--> pixel_store:%d, pixel_size:%d high_bit:%d", g2.pix_store, g2.pix_size,
              g2.high_bit);

    const int stored = std::min<int>(g2.pix_size, 32);
    const int lowest = std::clamp(g2.high_bit - stored + 1, 0, 32);
    const auto empty = static_cast<uint32_t>(~(((uint64_t{1} << stored) - 1) << lowest));
    const uint32_t empty_swapped =
        Is_Word(g2.pix_type) ? Reorder(static_cast<uint16_t>(empty), Byte_Order::Big) : Reorder(empty, Byte_Order::Big);
    Error_Fct(context, Level::Trace_3, "--> mask for empty bits (maks_1: 0x%08x, mask_2: 0x%08x)", empty,
              empty_swapped);

    const uint32_t used = g2.pix_type == Pixel_Type::UInt16  ? Bits_In_Use<uint16_t>(ima)
                          : g2.pix_type == Pixel_Type::Int16 ? Bits_In_Use<int16_t>(ima)
                                                             : Bits_In_Use<uint32_t>(ima);
    Error_Fct(context, Level::Trace_3, "--> \"and\" with data     (test_1: 0x%08x, test_2: 0x%08x)", used & empty,
              used & empty_swapped);

    const bool fits = (used & empty) == 0;
    const bool fits_swapped = (used & empty_swapped) == 0;
    if (fits == fits_swapped) return Empty_Bits::Inconclusive;
    return fits ? Empty_Bits::As_Read : Empty_Bits::When_Swapped;
}

Pixel_Range Swap_Bytes(Window_Handle context, Image_Header& ima) {
    Exchange_Sample_Bytes(ima);
    Error_Fct(context, Level::Trace_3, "--> Image data has been swapped");
    return Image_Scan_Range(ima);
}

// ---- The second test: which of four readings gives the calmest image ----

/// In the order in which they are tried and numbered in the trace.
enum Reading { As_Read, Other_Sign, Other_Both, Other_Order, Reading_Count };

constexpr bool Has_Other_Sign(Reading reading) { return reading == Other_Sign || reading == Other_Both; }
constexpr bool Has_Other_Order(Reading reading) { return reading == Other_Order || reading == Other_Both; }

/// Calls `visit` with a view of the record's samples as `reading` gives them. The other byte order is read through a
/// view that exchanges the bytes of each sample, not from a copy. Halved values would make an unsigned 32-bit reading
/// look twice as good as it is: it is measured on the stored ones.
template <class Visit>
void Visit_Reading(const Image_Header& ima, Reading reading, Visit&& visit) {
    const bool is_signed = ima.g2.pix_signed != Has_Other_Sign(reading);
    const bool swapped = Has_Other_Order(reading);
    const auto words = [&]<class Word>(Word) {
        swapped ? Visit_Words<Word, true>(ima, visit) : Visit_Words<Word, false>(ima, visit);
    };
    if (Is_Word(ima.g2.pix_type)) {
        is_signed ? words(int16_t{}) : words(uint16_t{});
    } else {
        is_signed ? words(int32_t{}) : words(uint32_t{});
    }
}

struct Measure {
    int64_t min = 0;
    int64_t max = 0;
    float variation = Not_A_Number;

    int64_t range() const { return max - min; }
};
using Measures = std::array<Measure, Reading_Count>;

/// All that the repair asks of the pixels.
struct Scan {
    Measures measures{};
    int64_t inner_range = 0;  ///< as read, as `Image_Inner_Range` gives it
};

/// What a run of rows gives each reading.
struct Run_Measures {
    std::array<Value_Range, Reading_Count> ranges;
    std::array<Differences, Reading_Count> differences;
    std::optional<Inner_Extremes> inner;
};

/// One pass over the pixels for every reading at once: block by block, so that each block is read from memory once, and
/// in runs of rows on the pool's threads, whose integer results add up to the same whatever the order. The variations
/// are measured only when `with_variation`. `as_read` is the range of the record's pixels.
Scan Scan_Readings(const Image_Header& ima, const Pixel_Range& as_read, bool with_variation) {
    constexpr size_t Block_Pixels = 8192;
    constexpr size_t Run_Pixels = size_t{1} << 20;
    const auto& g2 = ima.g2;
    std::optional<Inner_Extremes> inner;
    if (g2.pix_type == Pixel_Type::UInt16) inner = Inner_Extremes::For<uint16_t>(as_read, g2.pix_fill);
    if (g2.pix_type == Pixel_Type::Int16) inner = Inner_Extremes::For<int16_t>(as_read, g2.pix_fill);
    if (inner && !inner->needs_scan()) inner.reset();

    // Frames are whole rows, so the rows of all of them are taken as one.
    const size_t columns = std::max<size_t>(ima.x, 1);
    const size_t all_rows = Image_Pixel_Count(ima) / columns;
    const size_t rows_per_block = std::max<size_t>(1, Block_Pixels / columns);
    const size_t rows_per_run = std::max<size_t>(1, Run_Pixels / columns / rows_per_block) * rows_per_block;
    std::vector<Run_Measures> runs((all_rows + rows_per_run - 1) / rows_per_run, Run_Measures{.inner = inner});
    Parallel_For(runs.size(), [&](size_t index) {
        Run_Measures& run = runs[index];
        const size_t end = std::min(all_rows, (index + 1) * rows_per_run);
        for (size_t row = index * rows_per_run; row < end; row += rows_per_block) {
            const size_t rows = std::min(rows_per_block, end - row);
            const size_t start = row * columns;
            for (const Reading reading : {As_Read, Other_Sign, Other_Both, Other_Order}) {
                Visit_Reading(ima, reading, [&](auto view) {
                    run.ranges[reading].Add(view, start, rows * columns, g2.pix_fill);
                    if constexpr (sizeof(view[0]) == 2) {
                        if (reading == As_Read && run.inner) run.inner->Add(view, start, rows * columns);
                    }
                    if (!with_variation) return;
                    for (size_t k = 0; k < rows; ++k) {
                        run.differences[reading].Add_Row(view, start + k * columns, columns, g2.pix_fill);
                    }
                });
            }
        }
    });
    for (int64_t frame = Image_Frame_Count(ima); frame > 0; --frame) {
        Progress_Step(with_variation ? 2 * Reading_Count : Reading_Count);
    }

    std::array<Value_Range, Reading_Count> ranges;
    std::array<Differences, Reading_Count> differences;
    for (const Run_Measures& run : runs) {
        for (size_t reading = 0; reading < Reading_Count; ++reading) {
            ranges[reading].min = std::min(ranges[reading].min, run.ranges[reading].min);
            ranges[reading].max = std::max(ranges[reading].max, run.ranges[reading].max);
            ranges[reading].valid += run.ranges[reading].valid;
            differences[reading].sum += run.differences[reading].sum;
            differences[reading].pairs += run.differences[reading].pairs;
        }
        if (inner) inner->Add(*run.inner);
    }

    Scan scan;
    for (size_t reading = 0; reading < Reading_Count; ++reading) {
        Measure& measure = scan.measures[reading];
        // As the range of a record without a valid pixel.
        measure = ranges[reading].valid ? Measure{ranges[reading].min, ranges[reading].max} : Measure{0, UINT8_MAX};
        if (with_variation && differences[reading].pairs != 0) {
            measure.variation = static_cast<float>(static_cast<double>(differences[reading].sum) /
                                                   static_cast<double>(differences[reading].pairs));
        }
    }
    scan.inner_range = inner ? inner->width() : Image_Inner_Range(ima, as_read);
    return scan;
}

void Trace_Measures(Window_Handle context, const Measures& measures) {
    for (size_t reading = 0; reading < Reading_Count; ++reading) {
        const Measure& m = measures[reading];
        Error_Fct(context, Level::Trace_2,
                  "--> %zu Pixel min:%" PRId64 " max:%" PRId64 " range:%" PRId64 " (var: %.2f)", reading, m.min, m.max,
                  m.range(), m.variation);
    }
}

/// Puts the record into the reading chosen, whose range it gives: only then are bytes exchanged.
Pixel_Range Apply_Reading(Image_Header& ima, Reading reading, const Pixel_Range& as_read) {
    if (reading == As_Read) return as_read;
    if (Has_Other_Order(reading)) Exchange_Sample_Bytes(ima);
    if (Has_Other_Sign(reading)) Image_Set_Sign(ima, !ima.g2.pix_signed);
    return Image_Scan_Range(ima);
}

/// The widest range that needs no explaining.
struct Limit {
    int64_t range = 0;
    bool stated = false;  ///< the header gives the smallest and largest value, so a range equal to theirs is within

    bool Holds(int64_t other) const { return stated ? other <= range : other < range; }
};

/// A range that the header states is believed whatever its width, unless the type could not hold it.
Limit Plausible_Range(const Image_Group_Pixel& g2) {
    const bool is_word = g2.pix_store < 32;
    const auto holds = [&](int64_t width) { return !is_word || width < int64_t{1} << g2.pix_store; };
    const int64_t stated = int64_t{g2.image_max_stored} - g2.image_min_stored;
    int64_t expected = stated;
    if (g2.slope != 0 && g2.slope != 1) expected = Saturate<int64_t>(static_cast<float>(stated) / g2.slope);
    // Most headers state stored values, which a small slope would blow up beyond the type.
    if (!holds(expected)) expected = stated;
    if (expected <= 0 || !holds(expected)) {
        return {is_word ? Widest_Word_Range : int64_t{1} << std::min<int>(g2.pix_size, 32)};
    }
    return {expected, true};
}

/// The readings that keep all that the format states.
using Allowed = std::array<bool, Reading_Count>;

Allowed Keeping(Image_Flag stated) {
    const bool sign = !Has(stated, Image_Flag::Stated_Sign);
    const bool order = !Has(stated, Image_Flag::Stated_Order);
    return {true, sign, sign && order, order};
}

/// A stated sign or byte order is overruled only by a misread that shows: the range as read stays beyond the limit
/// even without a single background or padding value at either end of the type, while another reading lies within
/// it. (The empty-bit test, which runs first, overrules it too.)
bool Is_Overruled(const Scan& scan, Limit limit) {
    const auto plausible = [&](const Measure& m) { return limit.Holds(m.range()); };
    return !limit.Holds(scan.inner_range) && std::ranges::any_of(scan.measures, plausible);
}

Reading Choose_Reading(Window_Handle context, const Measures& measures, Limit limit, const Allowed& allowed) {
    const auto choose = [&](Reading reading, Level level, const char* verdict) {
        Error_Fct(context, level, "--> %s (range %" PRId64 " < max %" PRId64 ")", verdict, measures[reading].range(),
                  limit.range);
        return reading;
    };
    const auto all_allowed = [&](auto&& test) {
        for (size_t reading = 0; reading < Reading_Count; ++reading) {
            if (allowed[reading] && !test(measures[reading])) return false;
        }
        return true;
    };
    const auto narrowest = [&](Reading reading) {
        return allowed[reading] &&
               all_allowed([&](const Measure& m) { return measures[reading].range() <= m.range(); });
    };

    if (limit.Holds(measures[As_Read].range())) return choose(As_Read, Level::Trace_2, "NO pixel Swap");
    if (std::ranges::count(allowed, true) == 1) {
        Error_Fct(context, Level::Trace_2, "--> NO pixel Swap (sign and byte order as stated)");
        return As_Read;
    }
    if (all_allowed([&](const Measure& m) { return measures[As_Read].variation <= m.variation; })) {
        Error_Fct(context, Level::Trace_2, "--> NO pixel Swap (smallest variation)");
        return As_Read;
    }
    if (narrowest(As_Read)) return choose(As_Read, Level::Trace_2, "NO pixel Swap");
    if (narrowest(Other_Order)) return choose(Other_Order, Level::Trace_3, "Swap bytes");
    if (narrowest(Other_Sign)) return choose(Other_Sign, Level::Trace_2, "Change pixel sign");
    return choose(Other_Both, Level::Trace_2, "Swap bytes & sign");
}

Pixel_Range Test_Dynamic_Range(Window_Handle context, Image_Header& ima, const Pixel_Range& as_read) {
    if (as_read.width() == 0 && ima.g2.pix_type != Pixel_Type::UInt32) return as_read;

    // Nearly every image ends here, and only a trace has any use for the other readings then.
    const Limit limit = Plausible_Range(ima.g2);
    const bool traced = Message_Wanted(Level::Trace_2);
    if (limit.Holds(as_read.width()) && ima.g2.pix_type != Pixel_Type::UInt32 && !traced) return as_read;

    // The variations decide only between readings that are allowed.
    Allowed allowed = Keeping(ima.image_flags & Image_Flag::Stated_Pixels);
    const bool with_variation = traced || std::ranges::count(allowed, true) > 1;
    Scan scan = Scan_Readings(ima, as_read, with_variation);
    if (scan.measures[As_Read].range() == 0) return as_read;
    if (std::ranges::count(allowed, false) != 0 && Is_Overruled(scan, limit)) {
        allowed.fill(true);
        if (!with_variation) scan.measures = Scan_Readings(ima, as_read, true).measures;
    }
    if (traced) Trace_Measures(context, scan.measures);
    return Apply_Reading(ima, Choose_Reading(context, scan.measures, limit, allowed), as_read);
}

}  // namespace

float Image_Neighbour_Difference(Window_Handle context, const Image_Header& ima) {
    Error_Fct(context, Level::Trace_3, "in Image_Image_Min_Max()");
    const auto& g2 = ima.g2;
    if (g2.pix_plane > 2 || g2.pix_store <= 8 || Is_Float(g2.pix_type)) return 0;

    float mean = ima.x > 1 && Missing_Pixel_Value(ima) != g2.pix_fill ? 0 : Not_A_Number;
    Visit_Pixels(ima, [&](auto view) { mean = Mean_Difference(ima, view); });
    return mean;
}

Pixel_Range Image_Image_Coherence(Window_Handle context, Image_Header& ima, const Pixel_Range& as_read) {
    Progress_Step();
    Trace_Entry(context, Level::Trace_3);
    const auto& g2 = ima.g2;
    if (Has(ima.image_flags, Image_Flag::Trusted_Pixels) || g2.pix_plane > 2 || g2.pix_store <= 8) return as_read;
    if (!Is_Wide_Integer(g2.pix_type) || !Image_Has_All_Pixels(ima)) return as_read;

    if (g2.pix_size < g2.pix_store) {
        switch (Test_Empty_Bits(context, ima)) {
            case Empty_Bits::As_Read: Error_Fct(context, Level::Trace_3, "--> NO pixel Swap "); return as_read;
            case Empty_Bits::When_Swapped: return Swap_Bytes(context, ima);
            case Empty_Bits::Inconclusive:
                Error_Fct(context, Level::Trace_3, "--> Results are inconclusive, test with dynamic range...");
        }
    }
    return Test_Dynamic_Range(context, ima, as_read);
}

}  // namespace pelm
