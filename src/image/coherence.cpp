#include "image/coherence.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <limits>
#include <optional>
#include <type_traits>

#include "foundation/allocate.h"
#include "foundation/message.h"
#include "image/pixel_view.h"
#include "image/range.h"
#include "image/reader.h"

namespace pelm {
namespace {

constexpr float Not_A_Number = std::numeric_limits<float>::quiet_NaN();

/// No real 16-bit image is expected to span more.
constexpr int64_t Widest_Word_Range = 60000;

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

std::optional<Buffer> Swapped_Copy(Window_Handle context, const Image_Header& ima) {
    const int width = Bytes_Per_Pixel(ima.g2.pix_type);
    auto copy = Allocate_Buffer(context, "pt_swap", {Image_Pixel_Count(ima), width}, Buffer::Fill::None);
    if (!copy) return std::nullopt;
    std::ranges::copy(ima.data.samples().first(copy->size()), copy->writable().begin());
    Reorder_Fields(copy->writable(), width, Byte_Order::Big);
    return copy;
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

bool Swap_Bytes(Window_Handle context, Image_Header& ima) {
    auto swapped = Swapped_Copy(context, ima);
    if (!swapped) return false;
    ima.data = std::move(*swapped);
    ima.g2.pix_swap = Opposite(ima.g2.pix_swap);
    Image_Recompute_Range(context, ima);
    Error_Fct(context, Level::Trace_3, "--> Image data has been swapped");
    return true;
}

// ---- The second test: which of four readings gives the calmest image ----

/// In the order in which they are tried and numbered in the trace.
enum Reading { As_Read, Other_Sign, Other_Both, Other_Order, Reading_Count };

/// Puts a record into any of the readings.
class Readings {
public:
    Readings(Image_Header& ima, Buffer swapped)
        : ima_(ima),
          data_(ima.data),
          swapped_(std::move(swapped)),
          type_(ima.g2.pix_type),
          order_(ima.g2.pix_swap),
          signed_(ima.g2.pix_signed) {}

    void Apply(Window_Handle context, Reading reading) {
        if (reading == current_) return;
        current_ = reading;
        const bool other_sign = reading == Other_Sign || reading == Other_Both;
        const bool other_order = reading == Other_Order || reading == Other_Both;
        ima_.data = other_order ? swapped_ : data_;
        ima_.g2.pix_swap = other_order ? Opposite(order_) : order_;
        ima_.g2.pix_signed = signed_ != other_sign;
        ima_.g2.pix_type = other_sign ? With_Sign(type_, !signed_) : type_;
        Image_Recompute_Range(context, ima_);
    }

private:
    Image_Header& ima_;
    Buffer data_;
    Buffer swapped_;
    Pixel_Type type_;
    Byte_Order order_;
    bool signed_;
    Reading current_ = As_Read;
};

struct Measure {
    int64_t min = 0;
    int64_t max = 0;
    float variation = 0;

    int64_t range() const { return max - min; }
};
using Measures = std::array<Measure, Reading_Count>;

/// Halved values would make an unsigned 32-bit reading look twice as good as it is: it is measured on the stored ones.
Measure Measure_Range(const Image_Header& ima) {
    Value_Range range;
    if (const auto view = Unhalved_View(ima)) range.Add(*view, 0, Image_Pixel_Count(ima), ima.g2.pix_fill);
    return range.valid ? Measure{range.min, range.max} : Measure{ima.g2.pix_min, ima.g2.pix_max};
}

Measure With_Variation(Window_Handle context, Image_Header& ima, Reading reading, Measure measure) {
    const auto view = Unhalved_View(ima);
    measure.variation = view ? Mean_Difference(ima, *view) : Image_Neighbour_Difference(context, ima);
    Error_Fct(context, Level::Trace_2, "--> %d Pixel min:%" PRId64 " max:%" PRId64 " range:%" PRId64 " (var: %.2f)",
              reading, measure.min, measure.max, measure.range(), measure.variation);
    return measure;
}

/// The widest range that needs no explaining.
struct Limit {
    int64_t range = 0;
    bool stated = false;  ///< the header gives the smallest and largest value, so a range equal to theirs is within

    bool Holds(int64_t other) const { return stated ? other <= range : other < range; }
};

Limit Plausible_Range(const Image_Group_Pixel& g2) {
    int64_t expected = int64_t{g2.image_max_stored} - g2.image_min_stored;
    if (g2.slope != 0 && g2.slope != 1) expected = Saturate<int64_t>(static_cast<float>(expected) / g2.slope);
    if (expected <= 0) return {g2.pix_store < 32 ? Widest_Word_Range : int64_t{1} << std::min<int>(g2.pix_size, 32)};
    if (g2.pix_store < 32 && expected > Widest_Word_Range) return {Widest_Word_Range};
    return {expected, true};
}

/// Whether the record must keep the sign and byte order that its format states: only a range as read that no right
/// reading gives, beside another reading that gives a plausible one, tells of a misread.
bool Keeps_Stated(const Image_Header& ima, const Measures& measures, Limit limit) {
    const auto plausible = [&](const Measure& m) { return limit.Holds(m.range()); };
    return limit.Holds(Image_Inner_Range(ima)) || !std::ranges::any_of(measures, plausible);
}

Reading Choose_Reading(Window_Handle context, const Measures& measures, Limit limit, bool keep_stated) {
    const auto choose = [&](Reading reading, Level level, const char* verdict) {
        Error_Fct(context, level, "--> %s (range %" PRId64 " < max %" PRId64 ")", verdict, measures[reading].range(),
                  limit.range);
        return reading;
    };
    const auto narrowest = [&](Reading reading) {
        return std::ranges::all_of(measures, [&](const Measure& m) { return measures[reading].range() <= m.range(); });
    };

    if (limit.Holds(measures[As_Read].range())) return choose(As_Read, Level::Trace_2, "NO pixel Swap");
    if (keep_stated) {
        Error_Fct(context, Level::Trace_2, "--> NO pixel Swap (sign and byte order as stated)");
        return As_Read;
    }
    if (std::ranges::all_of(measures, [&](const Measure& m) { return measures[As_Read].variation <= m.variation; })) {
        Error_Fct(context, Level::Trace_2, "--> NO pixel Swap (smallest variation)");
        return As_Read;
    }
    if (narrowest(As_Read)) return choose(As_Read, Level::Trace_2, "NO pixel Swap");
    if (narrowest(Other_Order)) return choose(Other_Order, Level::Trace_3, "Swap bytes");
    if (narrowest(Other_Sign)) return choose(Other_Sign, Level::Trace_2, "Change pixel sign");
    return choose(Other_Both, Level::Trace_2, "Swap bytes & sign");
}

bool Test_Dynamic_Range(Window_Handle context, Image_Header& ima) {
    Image_Image_Min_Max(context, ima);
    const Measure as_read = Measure_Range(ima);
    if (as_read.range() == 0) return true;

    // Nearly every image ends here, and only a trace has any use for the other readings then.
    const Limit limit = Plausible_Range(ima.g2);
    if (limit.Holds(as_read.range()) && !Message_Wanted(Level::Trace_2)) {
        Image_Refresh_Range(context, ima);
        return true;
    }

    auto swapped = Swapped_Copy(context, ima);
    if (!swapped) return false;
    Readings readings(ima, std::move(*swapped));
    Measures measures{With_Variation(context, ima, As_Read, as_read)};
    for (const Reading reading : {Other_Sign, Other_Both, Other_Order}) {
        readings.Apply(context, reading);
        measures[reading] = With_Variation(context, ima, reading, Measure_Range(ima));
    }
    bool keep_stated = false;
    if (Has(ima.image_flags, Image_Flag::Stated_Pixels)) {
        readings.Apply(context, As_Read);
        keep_stated = Keeps_Stated(ima, measures, limit);
    }
    readings.Apply(context, Choose_Reading(context, measures, limit, keep_stated));
    return true;
}

}  // namespace

float Image_Neighbour_Difference(Window_Handle context, Image_Header& ima) {
    Error_Fct(context, Level::Trace_3, "in Image_Image_Min_Max()");
    auto& g2 = ima.g2;
    if (g2.pix_plane > 2) {
        g2.pix_min = 0;
        g2.pix_max = UINT8_MAX;
        return 0;
    }
    if (g2.pix_store <= 8 || Is_Float(g2.pix_type)) return 0;

    float mean = ima.x > 1 && Missing_Pixel_Value(ima) != g2.pix_fill ? 0 : Not_A_Number;
    Visit_Pixels(ima, [&](auto view) { mean = Mean_Difference(ima, view); });
    return mean;
}

bool Image_Image_Coherence(Window_Handle context, Image_Header& ima) {
    Progress_Step();
    Trace_Entry(context, Level::Trace_3);
    const auto& g2 = ima.g2;
    if (Has(ima.image_flags, Image_Flag::Trusted_Pixels) || g2.pix_plane > 2 || g2.pix_store <= 8) return true;
    if (!Is_Wide_Integer(g2.pix_type) || !Image_Has_All_Pixels(ima)) return true;

    if (g2.pix_size < g2.pix_store) {
        switch (Test_Empty_Bits(context, ima)) {
            case Empty_Bits::As_Read: Error_Fct(context, Level::Trace_3, "--> NO pixel Swap "); return true;
            case Empty_Bits::When_Swapped: return Swap_Bytes(context, ima);
            case Empty_Bits::Inconclusive:
                Error_Fct(context, Level::Trace_3, "--> Results are inconclusive, test with dynamic range...");
        }
    }
    return Test_Dynamic_Range(context, ima);
}

}  // namespace pelm
