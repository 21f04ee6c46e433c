#include "image/pixels.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "foundation/parallel.h"
#include "image/pixel_view.h"

namespace pelm {
namespace {

std::optional<uint64_t> Pixel_Index(const Image_Header& ima, int i, int j, int k, int l) {
    const auto inside = [](int at, int size) { return at >= 0 && at < size; };
    if (!inside(i, ima.x) || !inside(j, ima.y) || !inside(k, ima.z) || !inside(l, ima.t)) return std::nullopt;
    return i + ima.x * (j + ima.y * (k + ima.z * static_cast<uint64_t>(l)));
}

/// Where a pixel starts in a buffer of `size` bytes, if all of it is there.
std::optional<size_t> Pixel_Offset(std::optional<uint64_t> index, size_t bytes_per_pixel, size_t size) {
    if (!index || bytes_per_pixel == 0 || *index >= size / bytes_per_pixel) return std::nullopt;
    return *index * bytes_per_pixel;
}

/// The pixels of a volume are summed in runs of this many, each on a thread of the pool.
constexpr size_t Sum_Run = size_t{1} << 20;

}  // namespace

bool Image_Has_All_Pixels(const Image_Header& ima) {
    const int bytes = Bytes_Per_Pixel(ima.g2.pix_type);
    return bytes > 0 && !ima.data.empty() && Image_Pixel_Count(ima) <= ima.data.size() / bytes;
}

int32_t Image_Get_Pixel(const Image_Header& ima, int i, int j, int k, int l) {
    int32_t value = Missing_Pixel_Value(ima);
    if (const auto index = Pixel_Index(ima, i, j, k, l)) Visit_Pixels(ima, [&](auto view) { value = view[*index]; });
    return value;
}

void Image_Get_Pixels(const Image_Header& ima, uint64_t first, std::span<int32_t> values) {
    const uint64_t total = Image_Has_All_Pixels(ima) ? Image_Pixel_Count(ima) : 0;
    const size_t count = first < total ? std::min<uint64_t>(values.size(), total - first) : 0;
    Visit_Pixels(ima, [target = values.data(), first, count](auto view) {
        for (size_t index = 0; index < count; ++index) target[index] = view[first + index];
    });
    std::ranges::fill(values.subspan(count), Missing_Pixel_Value(ima));
}

uint32_t Image_Pixel_Sum(const Image_Header& ima) {
    const uint64_t count = Image_Pixel_Count(ima);
    auto result = static_cast<uint32_t>(count * static_cast<uint32_t>(Missing_Pixel_Value(ima)));
    Visit_Pixels(ima, [&result, count](auto view) {
        // The sum wraps, and a wrapping sum of parts is the sum of the whole.
        const auto parts = Parallel_Parts<uint32_t>(count, Sum_Run, [view](size_t first, size_t size) {
            uint32_t sum = 0;
            for (size_t index = first; index < first + size; ++index) sum += static_cast<uint32_t>(view[index]);
            return sum;
        });
        result = 0;
        for (const uint32_t part : parts) result += part;
    });
    return result;
}

float Image_Pixel_Rescale(int32_t raw, Pixel_Type type, float intercept, float slope) {
    constexpr float Bias = 0.000001F;
    if (Is_Colour(type)) raw = Image_Pixel_Grey(raw, type) & 0xFFFF;
    return (static_cast<float>(raw) + Bias) * slope + intercept;
}

int32_t Image_Pixel_Grey(int32_t value, Pixel_Type type) {
    if (type == Pixel_Type::Palette_8) return value & 0xFF;
    if (type == Pixel_Type::Palette_16) return value & 0xFFFF;
    const auto channel = [value](int number) { return static_cast<float>(value >> (8 * number) & 0xFF); };
    return static_cast<int32_t>(channel(0) * 0.299F + channel(1) * 0.587F + channel(2) * 0.114F);
}

std::span<uint8_t> Image_Pixel_Address(const Image_Header& ima, std::span<uint8_t> buffer, uint8_t bytes_per_pixel,
                                       int i, int j, int k, int l) {
    const auto offset = Pixel_Offset(Pixel_Index(ima, i, j, k, l), bytes_per_pixel, buffer.size());
    return offset ? buffer.subspan(*offset, bytes_per_pixel) : std::span<uint8_t>();
}

bool Image_Set_Pixel(Image_Header& ima, int i, int j, int k, int l, int32_t value) {
    const size_t bytes = Bytes_Per_Pixel(ima.g2.pix_type);
    const auto offset = Pixel_Offset(Pixel_Index(ima, i, j, k, l), bytes, ima.data.size());
    if (!offset) return false;
    if (bytes <= sizeof value && !Is_Float(ima.g2.pix_type)) {
        std::memcpy(&ima.data.writable()[*offset], &value, bytes);
    }
    return true;
}

uint8_t Image_Get_Overlay(const Image_Header& ima, int i, int j, int k, int l) {
    const auto offset = Pixel_Offset(Pixel_Index(ima, i, j, k, l), 1, ima.data_aux.size());
    return offset ? ima.data_aux.samples()[*offset] : 0;
}

bool Image_Set_Overlay(Image_Header& ima, int i, int j, int k, int l, uint8_t value) {
    const auto offset = Pixel_Offset(Pixel_Index(ima, i, j, k, l), 1, ima.data_aux.size());
    if (!offset) return false;
    ima.data_aux.writable()[*offset] = value;
    ima.image_flags |= Image_Flag::Overlay_Written;
    return true;
}

}  // namespace pelm
