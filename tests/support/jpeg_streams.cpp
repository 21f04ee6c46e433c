// The Huffman-coded JPEG encoders of support/streams.h. They share no code with the decoders.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>

#include "support/streams.h"

namespace pelm::test {
namespace {

/// A symbol, with the number whose low bits follow it; or a restart marker.
struct Token {
    enum Kind { DC, AC, Restart } kind;
    int symbol = 0;
    int number = 0;
};
using Scan = std::vector<Token>;

int Size_Of(int number) { return static_cast<int>(std::bit_width(static_cast<unsigned>(std::abs(number)))); }

class Writer {
public:
    void Marker(int code) { bytes_.insert(bytes_.end(), {0xFF, static_cast<uint8_t>(code)}); }

    void Segment(int code, const std::vector<int>& body) {
        Marker(code);
        for (const size_t byte : {(body.size() + 2) >> 8, body.size() + 2}) {
            bytes_.push_back(static_cast<uint8_t>(byte));
        }
        for (const int byte : body) bytes_.push_back(static_cast<uint8_t>(byte));
    }

    void Header(int code, const Frame_Layout& layout, const JPEG_Options& options) {
        std::vector<int> body{layout.bits_stored,  layout.rows >> 8, layout.rows,
                              layout.columns >> 8, layout.columns,   layout.samples};
        for (int c = 0; c < layout.samples; ++c) {
            body.insert(body.end(), {c + 1, (c ? 1 : options.first_sampling) * 17, 0});
        }
        Marker(0xD8);
        Segment(code, body);
        if (options.restart_interval) Segment(0xDD, {options.restart_interval >> 8, options.restart_interval});
    }

    /// Gives the symbols codes of these lengths, which must not decrease.
    void Table(Token::Kind kind, const std::vector<int>& symbols, const std::vector<int>& lengths) {
        std::vector<int> body(17);
        body[0] = kind << 4;
        for (size_t i = 0, code = 0; i < symbols.size(); ++i, ++code) {
            if (i > 0) code <<= lengths[i] - lengths[i - 1];
            codes_[kind][symbols[i]] = {static_cast<int>(code), lengths[i]};
            ++body[lengths[i]];
            body.push_back(symbols[i]);
        }
        Segment(0xC4, body);
    }

    void Write_Scan(const std::vector<int>& components, std::array<int, 3> parameters, const Scan& scan) {
        std::vector<int> body{static_cast<int>(components.size())};
        for (const int c : components) body.insert(body.end(), {c + 1, 0});
        body.insert(body.end(), parameters.begin(), parameters.end());
        Segment(0xDA, body);
        int restarts = 0;
        for (const Token& token : scan) {
            if (token.kind == Token::Restart) {
                Pad();
                Marker(0xD0 + restarts++ % 8);
                continue;
            }
            Bits(codes_[token.kind][token.symbol].first, codes_[token.kind][token.symbol].second);
            Bits(token.number < 0 ? token.number - 1 : token.number, token.symbol & 15);
        }
        Pad();
    }

    Stream Finish() {
        Marker(0xD9);
        return std::move(bytes_);
    }

private:
    void Bits(int value, int count) {
        pending_ = pending_ << count | (value & ((1U << count) - 1));
        for (pending_count_ += count; pending_count_ >= 8; pending_count_ -= 8) {
            bytes_.push_back(static_cast<uint8_t>(pending_ >> (pending_count_ - 8)));
            if (bytes_.back() == 0xFF) bytes_.push_back(0);
        }
    }
    void Pad() { Bits(-1, -pending_count_ & 7); }

    Stream bytes_;
    std::array<std::array<std::pair<int, int>, 256>, 2> codes_{};
    uint32_t pending_ = 0;
    int pending_count_ = 0;
};

std::vector<std::vector<int>> Scans(const Frame_Layout& layout, const JPEG_Options& options) {
    std::vector<std::vector<int>> scans(options.interleaved ? 1 : layout.samples);
    for (int c = 0; c < layout.samples; ++c) scans[c % scans.size()].push_back(c);
    return scans;
}

Scan Lossless_Scan(const Test_Frame& frame, const std::vector<int>& components, const JPEG_Options& options) {
    const Frame_Layout& layout = frame.layout;
    const int interval_rows = options.restart_interval ? options.restart_interval / layout.columns : layout.rows;
    Scan scan;
    for (int y = 0; y < layout.rows; ++y) {
        const bool first_row = y % interval_rows == 0;
        if (first_row && y > 0) scan.push_back({Token::Restart});
        for (int x = 0; x < layout.columns; ++x) {
            for (const int component : components) {
                const auto at = [&](int column, int row) {
                    const int sample = frame.At(std::max(column, 0), std::max(row, 0), component);
                    return (sample & ((1 << layout.bits_stored) - 1)) >> options.point_transform;
                };
                const int a = at(x - 1, y), b = at(x, y - 1), c = at(x - 1, y - 1);
                const int middle = 1 << (layout.bits_stored - options.point_transform - 1);
                const int predictions[] = {middle,     a, b, c, a + b - c, a + ((b - c) >> 1), b + ((a - c) >> 1),
                                           (a + b) / 2};
                const int predictor = first_row ? (x == 0 ? 0 : 1) : (x == 0 ? 2 : options.predictor);
                const int difference = static_cast<int16_t>(at(x, y) - predictions[predictor]);
                scan.push_back({Token::DC, Size_Of(difference), difference});
            }
        }
    }
    return scan;
}

/// The 17 sizes, the most frequent first.
std::vector<int> By_Frequency(const Scan& scan) {
    std::array<int, 17> counts{};
    for (const Token& token : scan) ++counts[token.symbol];
    std::vector<int> symbols(counts.size());
    std::iota(symbols.begin(), symbols.end(), 0);
    std::stable_sort(symbols.begin(), symbols.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    return symbols;
}

int Step(int zigzag_index) { return 1 + zigzag_index % 2; }

/// One block, whose samples lie `stride` pixels apart, quantized and in zigzag order.
std::vector<int> Coefficients(const Test_Frame& frame, int component, int left, int top, int stride) {
    static const auto cosines = [] {
        std::array<double, 64> table;
        for (int i = 0; i < 64; ++i) {
            table[i] = std::cos((i % 8 * 2 + 1) * (i / 8) * std::numbers::pi / 16) / (i < 8 ? std::sqrt(8) : 2);
        }
        return table;
    }();
    double block[64];
    for (int i = 0; i < 64; ++i) {
        const int x = std::min(left + i % 8 * stride, frame.layout.columns - 1);
        const int y = std::min(top + i / 8 * stride, frame.layout.rows - 1);
        block[i] = frame.At(x, y, component) - (1 << (frame.layout.bits_stored - 1));
    }
    std::vector<int> coefficients;
    for (int diagonal = 0; diagonal < 15; ++diagonal) {
        for (int along = std::max(0, diagonal - 7); along <= std::min(7, diagonal); ++along) {
            const int v = diagonal % 2 ? along : diagonal - along;
            double sum = 0;
            for (int i = 0; i < 64; ++i) sum += block[i] * cosines[(diagonal - v) * 8 + i % 8] * cosines[v * 8 + i / 8];
            coefficients.push_back(static_cast<int>(std::lround(sum / Step(static_cast<int>(coefficients.size())))));
        }
    }
    return coefficients;
}

void Append_Block(const std::vector<int>& coefficients, int& DC, Scan& scan) {
    scan.push_back({Token::DC, Size_Of(coefficients[0] - DC), coefficients[0] - DC});
    DC = coefficients[0];
    int zeros = 0;
    for (const int number : std::span(coefficients).subspan(1)) {
        if (number == 0) {
            ++zeros;
            continue;
        }
        for (; zeros > 15; zeros -= 16) scan.push_back({Token::AC, 0xF0});
        scan.push_back({Token::AC, zeros << 4 | Size_Of(number), number});
        zeros = 0;
    }
    if (zeros > 0) scan.push_back({Token::AC, 0});
}

Scan DCT_Scan(const Test_Frame& frame, const std::vector<int>& components, const JPEG_Options& options) {
    const int unit = components == std::vector{0} ? 8 : 8 * options.first_sampling;
    Scan scan;
    std::array<int, 4> DC{};
    for (int top = 0, units = 0; top < frame.layout.rows; top += unit) {
        for (int left = 0; left < frame.layout.columns; left += unit, ++units) {
            if (units > 0 && options.restart_interval && units % options.restart_interval == 0) {
                scan.push_back({Token::Restart});
                DC = {};
            }
            for (const int c : components) {
                const int stride = c == 0 ? 1 : options.first_sampling;
                for (int y = top; y < top + unit; y += 8 * stride) {
                    for (int x = left; x < left + unit; x += 8 * stride) {
                        Append_Block(Coefficients(frame, c, x, y, stride), DC[c], scan);
                    }
                }
            }
        }
    }
    return scan;
}

}  // namespace

Stream Encode_JPEG_Lossless(const Test_Frame& frame, const JPEG_Options& options) {
    Writer writer;
    writer.Header(0xC3, frame.layout, options);
    for (const std::vector<int>& components : Scans(frame.layout, options)) {
        const Scan scan = Lossless_Scan(frame, components, options);
        writer.Table(Token::DC, By_Frequency(scan), {2, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
        writer.Write_Scan(components, {options.predictor, 0, options.point_transform}, scan);
    }
    return writer.Finish();
}

Stream Encode_JPEG_DCT(const Test_Frame& frame, const JPEG_Options& options) {
    Writer writer;
    writer.Header(0xC1, frame.layout, options);
    const bool wide_steps = frame.layout.bits_stored > 8;
    std::vector<int> steps{wide_steps << 4};
    for (int k = 0; k < 64; ++k) {
        if (wide_steps) steps.push_back(0);
        steps.push_back(Step(k));
    }
    writer.Segment(0xDB, steps);

    std::vector<int> symbols(16);
    std::iota(symbols.begin(), symbols.end(), 0);
    writer.Table(Token::DC, symbols, std::vector(symbols.size(), 5));
    symbols.resize(255);
    std::iota(symbols.begin(), symbols.end(), 0);
    std::vector<int> lengths(symbols.size(), 13);
    std::fill_n(lengths.begin(), 32, 6);
    writer.Table(Token::AC, symbols, lengths);

    for (const std::vector<int>& components : Scans(frame.layout, options)) {
        writer.Write_Scan(components, {0, 63, 0}, DCT_Scan(frame, components, options));
    }
    return writer.Finish();
}

}  // namespace pelm::test
