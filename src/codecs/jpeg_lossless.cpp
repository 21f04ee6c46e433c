// Lossless JPEG with Huffman coding (ITU-T T.81 annex H).

#include <algorithm>
#include <array>
#include <vector>

#include "codecs/decoders.h"
#include "codecs/jpeg_huffman.h"

namespace pelm {
namespace {

/// Samples and differences are taken modulo 65536.
using Row = std::vector<uint16_t>;

struct Component {
    const Huffman_Table* table;
    size_t index;
    Row row;  ///< the differences, then the samples
    Row above;
};

constexpr int Predictor_Count = 7;

template <int Predictor>
int Predict(int left, int above, int corner) {
    switch (Predictor) {
        case 1: return left;
        case 2: return above;
        case 3: return corner;
        case 4: return left + above - corner;
        case 5: return left + ((above - corner) >> 1);
        case 6: return above + ((left - corner) >> 1);
        default: return (left + above) >> 1;
    }
}

template <int Predictor>
void Add_Predictions(std::span<uint16_t> row, std::span<const uint16_t> above, int first_prediction) {
    uint16_t left = row[0] = static_cast<uint16_t>(row[0] + first_prediction);
    for (size_t x = 1; x < row.size(); ++x) {
        left = row[x] = static_cast<uint16_t>(row[x] + Predict<Predictor>(left, above[x], above[x - 1]));
    }
}

constexpr std::array Row_Predictors = {Add_Predictions<1>, Add_Predictions<2>, Add_Predictions<3>, Add_Predictions<4>,
                                       Add_Predictions<5>, Add_Predictions<6>, Add_Predictions<7>};

uint16_t Difference(Huffman_Reader::Value value) {
    constexpr int Size_16 = 16;  // stands for 32768
    return static_cast<uint16_t>(value.number + ((value.symbol & Size_16) << 11));
}

/// The reader goes in and out by value, so that it lives in registers.
template <size_t Count>
Huffman_Reader Read_Differences(Huffman_Reader reader, std::span<Component> components) {
    std::array<const Huffman_Table*, Count> tables;
    std::array<uint16_t*, Count> rows;
    for (size_t c = 0; c < Count; ++c) {
        tables[c] = components[c].table;
        rows[c] = components[c].row.data();
    }
    Huffman_Reader bits = reader;
    for (size_t x = 0, columns = components[0].row.size(); x < columns; ++x) {
        for (size_t c = 0; c < Count; ++c) rows[c][x] = Difference(bits.Read(*tables[c]));
    }
    return bits;
}

constexpr std::array Row_Readers = {Read_Differences<1>, Read_Differences<2>, Read_Differences<3>};

template <class Sample>
void Store_Row(std::span<const uint16_t> row, int shift, Sample* out, size_t step) {
    if (step == 1) {  // on its own, so that it is vectorised
        for (size_t x = 0; x < row.size(); ++x) out[x] = static_cast<Sample>(row[x] << shift);
    } else {
        for (size_t x = 0; x < row.size(); ++x) out[x * step] = static_cast<Sample>(row[x] << shift);
    }
}

/// What keeps the scan from being decoded; null when nothing does.
const char* Scan_Problem(const Huffman_Stream& stream) {
    const JPEG_Frame& frame = stream.Frame();
    const JPEG_Scan& scan = stream.Scan();
    if (scan.components.size() > Row_Readers.size()) return "too many components";
    if (scan.selection < 1 || scan.selection > Predictor_Count) return "bad predictor";
    if (scan.point_transform >= frame.precision) return "bad point transform";
    if (stream.Restart_Interval() % frame.columns != 0) return "a restart interval ends inside a row";
    for (const JPEG_Scan::Component& component : scan.components) {
        if (!stream.Table(Huffman_Stream::Table_Class::DC, component.DC_table)) return "a Huffman table is missing";
    }
    return nullptr;
}

bool Is_Subsampled(const JPEG_Frame& frame) {
    const auto subsampled = [](const JPEG_Frame::Component& part) { return part.across * part.down > 1; };
    return frame.components.size() > 1 && std::any_of(frame.components.begin(), frame.components.end(), subsampled);
}

bool Decode_Scan(Huffman_Stream& stream, const Frame_Layout& layout, std::span<uint8_t> pixels) {
    if (const char* problem = Scan_Problem(stream)) return stream.Fail(problem);
    const JPEG_Scan& scan = stream.Scan();
    std::vector<Component> components;
    components.reserve(scan.components.size());
    for (const JPEG_Scan::Component& part : scan.components) {
        components.push_back({stream.Table(Huffman_Stream::Table_Class::DC, part.DC_table), part.index,
                              Row(layout.columns), Row(layout.columns)});
    }
    const size_t interval_rows = stream.Restart_Interval() ? stream.Restart_Interval() / layout.columns : layout.rows;
    const int middle = 1 << (layout.bits_stored - scan.point_transform - 1);

    std::optional<Huffman_Reader> reader;
    for (size_t y = 0; y < layout.rows; ++y) {
        const bool restart = y % interval_rows == 0;
        if (restart) reader = stream.Next_Interval();
        if (!reader) return false;
        reader = Row_Readers[components.size() - 1](*reader, components);
        if (const char* problem = reader->Problem()) return stream.Fail(problem);

        for (Component& part : components) {
            Row_Predictors[restart ? 0 : scan.selection - 1](part.row, part.above, restart ? middle : part.above[0]);
            With_Samples(layout, pixels, [&](auto samples) {
                const size_t first = y * layout.columns * layout.samples + part.index;
                Store_Row(part.row, scan.point_transform, &samples[first], layout.samples);
            });
            part.row.swap(part.above);
        }
    }
    return true;
}

}  // namespace

bool JPEG_Lossless_Decode(Window_Handle context, const Bytes& bytes, const Frame_Layout& layout,
                          std::span<uint8_t> pixels) {
    auto stream = Huffman_Stream::Open(context, bytes, layout, size_t{layout.columns} * layout.samples);
    if (!stream) return false;
    while (!stream->Complete()) {
        if (!stream->Next_Scan()) return false;
        if (Is_Subsampled(stream->Frame())) return Report_Error(context, "Subsampled lossless JPEG is not supported");
        if (!Decode_Scan(*stream, layout, pixels)) return false;
    }
    return true;
}

}  // namespace pelm
