#include "viewer/bitmap.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <type_traits>

#include "foundation/allocate.h"
#include "image/pixel_view.h"

namespace pelm {
namespace {

constexpr int Grey_Steps = Last_Grey - First_Grey;

/// From a value to its palette entry.
class Grey_Ramp {
public:
    /// They may come in either order.
    Grey_Ramp(double black, double white) : centre_((black + white) / 2), gain_(Grey_Steps / (white - black)) {}

    /// The entry is the whole part of this, within the greys.
    double Level(double value) const { return (value - centre_) * gain_ + (First_Grey + Last_Grey + 1) / 2.0; }

    uint8_t operator()(double value) const {
        const double level = Level(value);
        return level > First_Grey ? static_cast<uint8_t>(std::min<double>(level, Last_Grey)) : First_Grey;
    }

private:
    double centre_;
    double gain_;
};

/// The high word of the product of two words: what one vector instruction gives for eight pairs of them.
constexpr uint16_t High_Word_Of_Product(uint16_t a, uint16_t b) { return static_cast<uint16_t>(uint32_t{a} * b >> 16); }

/// The same for values of up to 16 bits, all in 16-bit arithmetic, which the compiler does on eight pixels at once.
/// The entry is the level at the dark end plus the distance from it times the gain: the distance is stretched so that
/// the widest one fills a word, the gain is a fraction of a word, so their product's high word is the rise, and the
/// level and the rise carry `Fraction_Bits` bits below the entry.
template <class Value>
class Word_Ramp {
public:
    /// Nothing for a window that is narrower than one step of the values, or lies outside them.
    static std::optional<Word_Ramp> Between(double black, double white) {
        Word_Ramp words;
        words.least_ = Saturate<Value>(std::floor(std::min(black, white)));
        words.most_ = Saturate<Value>(std::ceil(std::max(black, white)));
        const int span = words.most_ - words.least_;
        if (span < 1 || !(std::abs(white - black) >= 1)) return std::nullopt;

        // The distance from the dark end is stretched over the word, so that its high product keeps its precision.
        const Grey_Ramp exact(black, white);
        const int stretch = UINT16_MAX / span;
        const double gain = Grey_Steps / std::abs(white - black) / stretch;
        words.dark_end_ = black < white ? words.least_ : words.most_;
        words.stretch_ = static_cast<uint16_t>(black < white ? stretch : -stretch);
        words.gain_ = Saturate<uint16_t>(std::round(std::ldexp(gain, 16 + Fraction_Bits)));
        words.base_ = Saturate<int16_t>(std::round(std::ldexp(exact.Level(words.dark_end_), Fraction_Bits)));
        return words;
    }

    uint8_t operator()(Value value) const {
        const Value inside = std::min(std::max(value, least_), most_);
        // The difference is negative when white is the lower end, and so is the stretch then: modulo a word, their
        // product is the stretched distance, at most the span times the stretch.
        const auto distance = static_cast<uint16_t>(static_cast<uint32_t>(inside - dark_end_) * stretch_);
        const uint16_t rise = High_Word_Of_Product(distance, gain_);
        const auto entry = static_cast<int16_t>(static_cast<int16_t>(base_ + rise) >> Fraction_Bits);
        return static_cast<uint8_t>(std::min<int16_t>(std::max<int16_t>(entry, First_Grey), Last_Grey));
    }

private:
    /// The ends lie at most a window's width outside it, so three times the greys must fit a signed word.
    static constexpr int Fraction_Bits = 5;

    Value least_{}, most_{}, dark_end_{};
    uint16_t stretch_ = 0, gain_ = 0;
    int16_t base_ = 0;
};

Grey_Range Black_To_White(Grey_Range window, bool inverted) {
    // A window without width is a threshold, which still has a direction.
    if (window.Width() == 0) window.high += 1e-12 * std::max(std::abs(window.high), 1.0);
    return inverted ? Grey_Range{window.high, window.low} : window;
}

void Apply_Ramp(auto view, auto ramp, uint8_t* __restrict target, size_t count) {
    for (size_t index = 0; index < count; ++index) target[index] = ramp(view[index]);
}

template <class View>
void Map_Greys(View view, double black, double white, int32_t fill, uint8_t* __restrict target, size_t count) {
    using Value = decltype(view[0]);
    bool done = false;
    if constexpr (sizeof(Value) <= sizeof(uint16_t)) {
        const auto words = Word_Ramp<Value>::Between(black, white);
        if (words) Apply_Ramp(view, *words, target, count);
        done = words.has_value();
    }
    if (!done) Apply_Ramp(view, Grey_Ramp(black, white), target, count);

    if (fill == No_Fill || !std::in_range<Value>(fill)) return;
    const Fill_Test<Value> is_fill(fill);
    for (size_t index = 0; index < count; ++index) target[index] = is_fill(view[index]) ? First_Grey : target[index];
}

uint8_t Palette_Channel(const Buffer& table, int first, int bits, int32_t index) {
    const auto entries = table.samples<uint16_t>();
    if (entries.empty()) return Saturate<uint8_t>(index);
    const uint16_t entry = entries[std::clamp<int64_t>(int64_t{index} - first, 0, std::ssize(entries) - 1)];
    return static_cast<uint8_t>(bits == 8 && entry <= UINT8_MAX ? entry : entry >> 8);
}

template <class T>
bool Make_Room(Window_Handle context, std::vector<T>& pixels, const Image_Header& ima) {
    if (std::ssize(pixels) != Image_Frame_Pixels(ima)) {
        pixels = Allocate<T>(context, "bitmap", {ima.x, ima.y}).value_or(std::vector<T>());
    }
    return !pixels.empty();
}

/// Averages each byte of a pixel apart.
template <class Sample>
std::vector<Sample> Means(const std::vector<Sample>& pixels, Size from, Size to) {
    if (pixels.empty()) return {};
    constexpr size_t Channels = sizeof(Sample);
    std::vector<Sample> means(static_cast<size_t>(to.width) * to.height);
    const auto source = std::as_bytes(std::span(pixels));
    std::byte* next = std::as_writable_bytes(std::span(means)).data();

    std::vector<int> edges;
    for (int x = 0; x <= to.width; ++x) edges.push_back(First_Cell(x, to.width, from.width));
    std::vector<uint32_t> sums(from.width * Channels);  // of the rows that make one row of the result
    for (int y = 0; y < to.height; ++y) {
        const int top = First_Cell(y, to.height, from.height), bottom = First_Cell(y + 1, to.height, from.height);
        std::ranges::fill(sums, 0);
        for (int row = top; row < bottom; ++row) {
            const auto bytes = source.subspan(row * sums.size(), sums.size());
            for (size_t at = 0; at < bytes.size(); ++at) sums[at] += std::to_integer<uint32_t>(bytes[at]);
        }
        for (int x = 0; x < to.width; ++x) {
            const uint64_t count = static_cast<uint64_t>(bottom - top) * (edges[x + 1] - edges[x]);
            for (size_t channel = 0; channel < Channels; ++channel) {
                uint64_t sum = count / 2;
                for (int column = edges[x]; column < edges[x + 1]; ++column) sum += sums[column * Channels + channel];
                *next++ = static_cast<std::byte>(sum / count);
            }
        }
    }
    return means;
}

}  // namespace

const Palette& Grey_Palette() {
    static constexpr Palette palette = [] {
        Palette greys{};
        for (int step = 0; step <= Grey_Steps; ++step) {
            const auto level = static_cast<uint8_t>((step * UINT8_MAX + Grey_Steps / 2) / Grey_Steps);
            greys[First_Grey + step] = Rgb(level, level, level);
        }
        return greys;
    }();
    return palette;
}

uint8_t Grey_Entry(double value, Grey_Range window, bool inverted) {
    const auto [black, white] = Black_To_White(window, inverted);
    return Grey_Ramp(black, white)(value);
}

Color Image_Pixel_Colour(const Image_Header& ima, int32_t value) {
    const Image_Group_Pixel& g2 = ima.g2;
    if (!Is_Palette(g2.pix_type)) return static_cast<Color>(value) & Rgb(255, 255, 255);
    return Rgb(Palette_Channel(g2.palette_red, g2.palette_red_first, g2.palette_red_bits, value),
               Palette_Channel(g2.palette_grn, g2.palette_grn_first, g2.palette_grn_bits, value),
               Palette_Channel(g2.palette_blu, g2.palette_blu_first, g2.palette_blu_bits, value));
}

void Bitmap::Map(Window_Handle context, const Image_Header& ima, Grey_Range window) {
    if (!Image_Has_All_Pixels(ima)) {
        *this = {};  // or the previous image would show under this one's name
        return;
    }
    size = {ima.x, ima.y};
    if (Is_Colour(ima.g2.pix_type)) {
        greys.clear();
        if (!Make_Room(context, colours, ima)) return;
        Visit_Pixels(ima, [&](auto view) {
            for (size_t index = 0; index < colours.size(); ++index) {
                colours[index] = Swap_Red_Blue(Image_Pixel_Colour(ima, view[index]));
            }
        });
        return;
    }

    colours.clear();
    if (!Make_Room(context, greys, ima)) return;
    const Rescale rescale(ima);
    const Grey_Range ends = Black_To_White(window, Image_Shows_Inverted(ima));
    const double black = rescale.Stored(ends.low), white = rescale.Stored(ends.high);
    Visit_Pixels(ima, [&](auto view) {
        if constexpr (std::is_same_v<decltype(view), Halved_View>) {
            Map_Greys(view.stored, black, white, No_Fill, greys.data(), greys.size());
        } else {
            Map_Greys(view, black, white, ima.g2.pix_fill, greys.data(), greys.size());
        }
    });
}

Bitmap Bitmap::Reduced(Size smaller) const {
    return {smaller, Means(greys, size, smaller), Means(colours, size, smaller)};
}

void Bitmap::Draw(const Surface& surface, Rect target) const {
    const Rect whole = {0, 0, size.width, size.height};
    if (greys.empty()) return surface.Stretch(Picture_View{colours, size}, whole, target);
    surface.Stretch(Indexed_View{greys, size, Grey_Palette()}, whole, target);
}

}  // namespace pelm
