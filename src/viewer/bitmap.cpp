#include "viewer/bitmap.h"

#include <algorithm>
#include <type_traits>

#include "foundation/allocate.h"
#include "image/pixel_view.h"

namespace pelm {
namespace {

constexpr int Grey_Steps = Last_Grey - First_Grey;

/// Palette entry = (value - origin) * gain + base, within the greys. Subtracting first keeps a narrow window exact far
/// from zero.
template <class Real>
struct Grey_Ramp {
    Real origin;
    Real gain;
    Real base;

    uint8_t operator()(Real value) const {
        const Real entry = (value - origin) * gain + base;
        const Real above = entry > Real{First_Grey} ? entry : Real{First_Grey};
        return static_cast<uint8_t>(static_cast<int32_t>(above < Real{Last_Grey} ? above : Real{Last_Grey}));
    }
};

/// `black` and `white` may come in either order.
template <class Real>
Grey_Ramp<Real> Ramp_Between(double black, double white) {
    constexpr double Threshold_Gain = 1e9, Middle = (First_Grey + Last_Grey + 1) / 2.0;
    const double gain = black != white ? Grey_Steps / (white - black) : Threshold_Gain;
    return {static_cast<Real>((black + white) / 2), static_cast<Real>(gain), Real{Middle}};
}

Grey_Range Black_To_White(Grey_Range window, bool inverted) {
    return inverted ? Grey_Range{window.high, window.low} : window;
}

template <class View>
void Map_Greys(View view, Grey_Range stored, int32_t fill, uint8_t* __restrict target, size_t count) {
    using Value = decltype(view[0]);
    using Real = std::conditional_t<sizeof(Value) <= 2, float, double>;
    const auto ramp = Ramp_Between<Real>(stored.low, stored.high);
    for (size_t index = 0; index < count; ++index) target[index] = ramp(view[index]);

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
    return Ramp_Between<double>(black, white)(value);
}

Color Image_Pixel_Colour(const Image_Header& ima, int32_t value) {
    const Image_Group_Pixel& g2 = ima.g2;
    if (!Is_Palette(g2.pix_type)) return static_cast<Color>(value) & Rgb(255, 255, 255);
    return Rgb(Palette_Channel(g2.palette_red, g2.palette_red_first, g2.palette_red_bits, value),
               Palette_Channel(g2.palette_grn, g2.palette_grn_first, g2.palette_grn_bits, value),
               Palette_Channel(g2.palette_blu, g2.palette_blu_first, g2.palette_blu_bits, value));
}

void Bitmap::Map(Window_Handle context, const Image_Header& ima, Grey_Range window) {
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
    const auto [black, white] = Black_To_White(window, Image_Shows_Inverted(ima));
    const Grey_Range stored = {rescale.Stored(black), rescale.Stored(white)};
    Visit_Pixels(ima, [&](auto view) {
        if constexpr (std::is_same_v<decltype(view), Halved_View>) {
            Map_Greys(Plain_View<uint32_t>{view.samples}, stored, No_Fill, greys.data(), greys.size());
        } else {
            Map_Greys(view, stored, ima.g2.pix_fill, greys.data(), greys.size());
        }
    });
}

void Bitmap::Draw(const Surface& surface, Rect target) const {
    const Rect whole = {0, 0, size.width, size.height};
    if (greys.empty()) return surface.Stretch(Picture_View{colours, size}, whole, target);
    surface.Stretch(Indexed_View{greys, size, Grey_Palette()}, whole, target);
}

}  // namespace pelm
