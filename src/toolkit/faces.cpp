#include <cmath>
#include <cstdlib>

#include "foundation/allocate.h"
#include "foundation/picture.h"
#include "toolkit/tools.h"

namespace pelm {
namespace {

Pixel To_Pixel(const Tools_Color& color) { return Swap_Red_Blue(color.Packed()); }

Tools_Face Shared(std::optional<std::vector<Pixel>> pixels) {
    return pixels ? std::make_shared<const std::vector<Pixel>>(std::move(*pixels)) : nullptr;
}

std::optional<std::vector<Pixel>> Flat_Pixels(const Tools& widget, Pixel value) {
    auto pixels = Allocate<Pixel>(widget.window, "face", {widget.width, widget.height});
    if (pixels) std::fill(pixels->begin(), pixels->end(), value);
    return pixels;
}

/// The band under the frame keeps the plain colour.
std::optional<std::vector<Pixel>> Shaded_Pixels(const Tools& widget, const Tools_Color& base, int band) {
    auto pixels = Flat_Pixels(widget, To_Pixel(base));
    const int columns = widget.width - 2 * band, rows = widget.height - 2 * band;
    if (!pixels || columns < 1 || rows < 1) return pixels;

    constexpr int Span = 100;
    const auto byte = [](int value) { return std::clamp(value, 0, 255); };
    const Tools_Color middle = {byte(base.red), byte(base.green), byte(base.blue), base.alpha};
    Pixel shades[2 * Span + 1];
    for (int shade = -Span; shade <= Span; ++shade) shades[Span + shade] = To_Pixel(middle + shade);

    const float per_column = float{Span} / static_cast<float>(columns),
                per_row = float{Span} / static_cast<float>(rows);
    for (int i = 0; i < rows; ++i) {
        Pixel* row = pixels->data() + int64_t{band + i} * widget.width + band;
        for (int j = 0; j < columns; ++j) {
            const float shade = per_column * static_cast<float>(j) - 50 + per_row * static_cast<float>(i) - 50;
            row[j] = shades[Span + static_cast<int>(shade)];
        }
    }
    return pixels;
}

/// The mean of 4 x 4 samples of the square that one pixel of the reduced picture stands for.
Pixel Reduced_Pixel(const IGB_Image& picture, int column, int row, double factor) {
    constexpr int Samples = 4;
    const auto source = [&](int index, int sample, int count) {
        return std::min(static_cast<int>((index + (sample + 0.5) / Samples) * factor), count - 1);
    };
    Pixel mean = 0;
    for (size_t byte = 0; byte < sizeof(Pixel); ++byte) {
        Pixel sum = 0;
        for (int sample = 0; sample < Samples * Samples; ++sample) {
            const size_t y = source(row, sample / Samples, picture.y), x = source(column, sample % Samples, picture.x);
            sum += picture.data[(y * picture.x + x) * sizeof(Pixel) + byte];
        }
        mean |= sum / (Samples * Samples) << 8 * byte;
    }
    return mean;
}

}  // namespace

Tools_Face Tools::Flat_Face(Pixel value) const { return Shared(Flat_Pixels(*this, value)); }

Tools_Face Tools::Shaded_Face(const Tools_Color& base) const {
    return Shared(Shaded_Pixels(*this, base, std::abs(Frame_Width())));
}

Tools_Face Tools::Picture_Face(const std::string& directory, const std::string& file_name,
                               const Tools_Color& base) const {
    const bool targa = file_name.find(".tga") != std::string::npos;
    const auto picture = targa ? TGA_Read_Image(directory + file_name) : IGB_Read_Image(directory + file_name);
    if (!picture || picture->pixel_size != sizeof(Pixel) || Inert()) return nullptr;
    auto pixels = Is(Tool_Flag::Keep_Faces) ? Flat_Pixels(*this, To_Pixel(base))
                                            : Shaded_Pixels(*this, base, std::abs(Frame_Width()));
    if (!pixels) return nullptr;

    const double factor = std::max({1.0, 1.0 * picture->x / width, 1.0 * picture->y / height});
    const int columns = std::clamp(static_cast<int>(std::lround(picture->x / factor)), 1, width);
    const int rows = std::clamp(static_cast<int>(std::lround(picture->y / factor)), 1, height);
    for (int row = 0; row < rows; ++row) {
        Pixel* face = pixels->data() + int64_t{(height - rows) / 2 + row} * width + (width - columns) / 2;
        for (int column = 0; column < columns; ++column) {
            const Pixel pixel = Reduced_Pixel(*picture, column, row, factor);
            face[column] = Blend_Pixel(targa ? pixel : Swap_Red_Blue(pixel), face[column]);
        }
    }
    return Shared(std::move(pixels));
}

}  // namespace pelm
