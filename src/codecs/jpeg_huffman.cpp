#include "codecs/jpeg_huffman.h"

#include <algorithm>

#include "foundation/allocate.h"

namespace pelm {

std::optional<Huffman_Table> Huffman_Table::Parse(Byte_Cursor& cursor) {
    const Bytes counts = cursor.take(Longest_Code);
    Huffman_Table table;
    uint32_t next_code = 0;
    for (int length = 1; length <= Longest_Code; ++length, next_code *= 2) {
        for (int i = counts.u8(length - 1); i > 0; --i, ++next_code) {
            const uint8_t symbol = cursor.u8();
            if (cursor.overrun() || next_code >> length != 0) return std::nullopt;

            // Lossless size 16 has no value bits, so the low four bits are the count for every kind of table.
            const int size = symbol & 15;
            const Huffman_Code code{static_cast<uint8_t>(length + size), symbol,
                                    static_cast<uint16_t>((1 << size) - 1)};
            table.codes_.push_back(code);
            if (const int spare = Lookup_Bits - length; spare >= 0) {
                std::fill_n(table.short_codes_.begin() + (next_code << spare), 1 << spare, code);
            }
        }
        table.end_code_[length] = next_code;
        table.end_index_[length] = static_cast<uint32_t>(table.codes_.size());
    }
    if (cursor.overrun()) return std::nullopt;
    return table;
}

Huffman_Code Huffman_Table::Find_Long(uint64_t bits) const {
    for (int length = Lookup_Bits + 1; length <= Longest_Code; ++length) {
        const uint64_t code = bits >> (64 - length);
        if (code < end_code_[length]) return codes_[end_index_[length] - (end_code_[length] - code)];
    }
    return {};
}

Huffman_Stream::Huffman_Stream(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                               std::vector<uint8_t> data)
    : context_(context),
      segments_(stream),
      layout_(layout),
      data_(std::move(data)),
      components_left_((1U << layout.samples) - 1) {}

std::optional<Huffman_Stream> Huffman_Stream::Open(Window_Handle context, const Bytes& stream,
                                                   const Frame_Layout& layout, size_t unchecked_values) {
    const size_t spare = unchecked_values * Huffman_Reader::Bytes_Per_Value + Huffman_Reader::Look_Ahead;
    auto data = Allocate<uint8_t>(context, "data", {stream.span().size() + spare});
    if (!data) return std::nullopt;
    return Huffman_Stream(context, stream, layout, std::move(*data));
}

bool Huffman_Stream::Next_Scan() {
    while (const auto segment = segments_.Next()) {
        switch (segment->marker) {
            case JPEG_Marker::SOS: return Read_Scan(*segment) || Fail("bad scan header");
            case JPEG_Marker::DHT:
                if (!Read_Huffman_Tables(segment->body)) return Fail("bad Huffman table");
                break;
            case JPEG_Marker::DQT:
                if (!Read_Quantizers(segment->body)) return Fail("bad quantization table");
                break;
            case JPEG_Marker::DRI: restart_interval_ = segment->body.u16(0); break;
            default:
                if (Is_Frame_Marker(segment->marker) && !Read_Frame(*segment)) return Fail(Two_Headers);
        }
    }
    return Fail(Ends_Early);
}

std::optional<Huffman_Reader> Huffman_Stream::Next_Interval() {
    if (intervals_read_ > 0) {
        const auto segment = segments_.Next();
        if (!segment || To_Number(segment->marker) != To_Number(JPEG_Marker::RST0) + (intervals_read_ - 1) % 8) {
            Fail(segment ? "a restart marker is missing" : Ends_Early);
            return std::nullopt;
        }
    }
    ++intervals_read_;
    return Huffman_Reader(data_.data(), segments_.Take_Coded_Data(data_));
}

const Huffman_Table* Huffman_Stream::Table(Table_Class kind, int id) const {
    if (id >= Table_Slots) return nullptr;
    const auto& table = tables_[To_Number(kind) * Table_Slots + id];
    return table ? &*table : nullptr;
}

const Huffman_Stream::Quantizer* Huffman_Stream::Quantizer_Table(int id) const {
    return id < Table_Slots && quantizers_[id] ? &*quantizers_[id] : nullptr;
}

bool Huffman_Stream::Fail(const char* reason) const { return Report_Damaged(context_, "JPEG", reason); }

bool Huffman_Stream::Read_Frame(const JPEG_Segment& segment) {
    if (frame_) return false;
    frame_ = JPEG_Frame_Parse(segment);
    return frame_ && frame_->columns == layout_.columns && frame_->rows == layout_.rows &&
           frame_->components.size() == layout_.samples && frame_->precision == layout_.bits_stored;
}

bool Huffman_Stream::Read_Scan(const JPEG_Segment& segment) {
    auto scan = frame_ ? JPEG_Scan_Parse(segment, *frame_) : std::nullopt;
    if (!scan) return false;
    for (const JPEG_Scan::Component& component : scan->components) {
        const unsigned bit = 1U << component.index;
        if (!(components_left_ & bit)) return false;
        components_left_ &= ~bit;
    }
    scan_ = std::move(*scan);
    intervals_read_ = 0;
    return true;
}

bool Huffman_Stream::Read_Huffman_Tables(const Bytes& body) {
    for (Byte_Cursor cursor = body.cursor(); !cursor.at_end();) {
        const int slot = cursor.u8();
        const int kind = slot >> 4;
        const int id = slot & 15;
        if (kind > To_Number(Table_Class::AC) || id >= Table_Slots) return false;
        std::optional<Huffman_Table>& table = tables_[kind * Table_Slots + id];
        table = Huffman_Table::Parse(cursor);
        if (!table) return false;
    }
    return true;
}

bool Huffman_Stream::Read_Quantizers(const Bytes& body) {
    for (Byte_Cursor cursor = body.cursor(); !cursor.at_end();) {
        const int slot = cursor.u8();
        const bool wide = slot >> 4 != 0;
        Quantizer steps;
        for (uint16_t& step : steps) step = wide ? cursor.u16() : cursor.u8();
        if (cursor.overrun() || (slot & 15) >= Table_Slots) return false;
        quantizers_[slot & 15] = steps;
    }
    return true;
}

}  // namespace pelm
