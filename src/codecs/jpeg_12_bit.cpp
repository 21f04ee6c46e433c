// Sequential DCT JPEG of 12 bits (ITU-T T.81 annexes A and F), which libjpeg-turbo 2 does not decode.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "codecs/decoders.h"
#include "codecs/jpeg_huffman.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

constexpr size_t Side = 8;
constexpr size_t Block_Size = Side * Side;
constexpr int Largest_Sample = 4095;
using Block = std::array<float, Block_Size>;

constexpr std::array<uint8_t, Block_Size> Zigzag = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct Component {
    const Huffman_Table* DC_table;
    const Huffman_Table* AC_table;
    const Huffman_Stream::Quantizer* steps;
    size_t index;
    size_t blocks_across;  ///< in one coded unit
    size_t blocks_down;
    size_t sample_width;  ///< in pixels
    size_t sample_height;
    int16_t DC = 0;
};

/// Row u holds frequency u at each position.
Block Cosines() {
    Block cosines;
    for (size_t u = 0; u < Side; ++u) {
        for (size_t x = 0; x < Side; ++x) {
            const double angle = static_cast<double>((2 * x + 1) * u) * std::numbers::pi / 16;
            cosines[u * Side + x] = static_cast<float>(std::cos(angle) * (u == 0 ? std::sqrt(0.125) : 0.5));
        }
    }
    return cosines;
}

/// Transforms the columns and writes them as rows, so that two passes make the inverse DCT.
Block Transform_Columns(const Block& block) {
    static const Block cosines = Cosines();
    Block result{};
    for (size_t column = 0; column < Side; ++column) {
        for (size_t u = 0; u < Side; ++u) {
            const float weight = block[u * Side + column];
            for (size_t x = 0; x < Side; ++x) result[column * Side + x] += weight * cosines[u * Side + x];
        }
    }
    return result;
}

/// The dequantized coefficients; nothing when they run past the block.
std::optional<Block> Read_Block(Huffman_Reader& reader, Component& component) {
    constexpr int Sixteen_Zeros = 0xF0;
    const Huffman_Stream::Quantizer& steps = *component.steps;
    Block block{};
    component.DC = static_cast<int16_t>(component.DC + reader.Read(*component.DC_table).number);
    block[0] = static_cast<float>(component.DC * steps[0]);
    for (size_t k = 1; k < Block_Size; ++k) {
        const auto [symbol, number] = reader.Read(*component.AC_table);
        if (number == 0 && symbol != Sixteen_Zeros) break;
        k += symbol >> 4;
        if (k >= Block_Size) return std::nullopt;
        block[Zigzag[k]] = static_cast<float>(number * steps[k]);
    }
    return block;
}

/// Writes the part of a block that lies in the image; a subsampled value covers several pixels.
void Store_Block(const Block& block, const Component& component, size_t left, size_t top, const Frame_Layout& layout,
                 std::span<uint16_t> samples) {
    constexpr float Level_Shift = 2048.5F;  // with the half that rounds
    const size_t right = std::min<size_t>(left + Side * component.sample_width, layout.columns);
    const size_t bottom = std::min<size_t>(top + Side * component.sample_height, layout.rows);
    for (size_t y = top; y < bottom; ++y) {
        const float* const row = &block[(y - top) / component.sample_height * Side];
        for (size_t x = left; x < right; ++x) {
            const int value = Saturate<uint16_t>(row[(x - left) / component.sample_width] + Level_Shift);
            samples[(y * layout.columns + x) * layout.samples + component.index] =
                static_cast<uint16_t>(std::min(value, Largest_Sample));
        }
    }
}

/// The scan's components; none when a table is missing or the sampling factors do not divide the largest.
std::vector<Component> Scan_Components(const Huffman_Stream& stream) {
    int most_across = 1;
    int most_down = 1;
    for (const JPEG_Frame::Component& part : stream.Frame().components) {
        most_across = std::max(most_across, part.across);
        most_down = std::max(most_down, part.down);
    }
    const bool interleaved = stream.Scan().components.size() > 1;
    std::vector<Component> components;
    for (const JPEG_Scan::Component& coded : stream.Scan().components) {
        const JPEG_Frame::Component& part = stream.Frame().components[coded.index];
        const Component component{stream.Table(Huffman_Stream::Table_Class::DC, coded.DC_table),
                                  stream.Table(Huffman_Stream::Table_Class::AC, coded.AC_table),
                                  stream.Quantizer_Table(part.quantizer),
                                  coded.index,
                                  static_cast<size_t>(interleaved ? part.across : 1),
                                  static_cast<size_t>(interleaved ? part.down : 1),
                                  static_cast<size_t>(most_across / part.across),
                                  static_cast<size_t>(most_down / part.down)};
        if (!component.DC_table || !component.AC_table || !component.steps) return {};
        if (most_across % part.across != 0 || most_down % part.down != 0) return {};
        components.push_back(component);
    }
    return components;
}

/// Decodes one component's blocks of the coded unit at `left`, `top`, and gives what is wrong with them, if anything.
const char* Decode_Blocks(Huffman_Reader& reader, Component& component, size_t left, size_t top,
                          const Frame_Layout& layout, std::span<uint16_t> samples) {
    for (size_t down = 0; down < component.blocks_down; ++down) {
        for (size_t across = 0; across < component.blocks_across; ++across) {
            const auto block = Read_Block(reader, component);
            if (const char* problem = reader.Problem()) return problem;
            if (!block) return "too many coefficients in a block";
            Store_Block(Transform_Columns(Transform_Columns(*block)), component,
                        left + across * Side * component.sample_width, top + down * Side * component.sample_height,
                        layout, samples);
        }
    }
    return nullptr;
}

bool Decode_Scan(Huffman_Stream& stream, const Frame_Layout& layout, std::span<uint16_t> samples) {
    std::vector<Component> components = Scan_Components(stream);
    if (components.empty()) return stream.Fail("a missing table or bad sampling factors");
    const size_t unit_width = Side * components[0].blocks_across * components[0].sample_width;
    const size_t unit_height = Side * components[0].blocks_down * components[0].sample_height;
    const size_t interval = stream.Restart_Interval() ? stream.Restart_Interval() : SIZE_MAX;

    std::optional<Huffman_Reader> reader;
    size_t units = 0;
    for (size_t top = 0; top < layout.rows; top += unit_height) {
        for (size_t left = 0; left < layout.columns; left += unit_width) {
            const bool restart = units++ % interval == 0;
            if (restart) reader = stream.Next_Interval();
            if (!reader) return false;
            for (Component& component : components) {
                if (restart) component.DC = 0;
                if (const char* problem = Decode_Blocks(*reader, component, left, top, layout, samples)) {
                    return stream.Fail(problem);
                }
            }
        }
    }
    return true;
}

}  // namespace

bool JPEG_12_Bit_Decode(Window_Handle context, const Bytes& bytes, const Frame_Layout& layout,
                        std::span<uint8_t> pixels) {
    auto stream = Huffman_Stream::Open(context, bytes, layout, Block_Size);
    if (!stream) return false;
    while (!stream->Complete()) {
        if (!stream->Next_Scan() || !Decode_Scan(*stream, layout, As_Samples<uint16_t>(pixels))) return false;
    }
    return true;
}

}  // namespace pelm
