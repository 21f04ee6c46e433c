#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "codecs/decoders.h"
#include "codecs/jpeg_markers.h"

// What the lossless and the 12-bit DCT decoders share: Huffman codes, the bits of a scan, and the walk over the scans.

namespace pelm {

/// A code and the value bits that follow it.
struct Huffman_Code {
    uint8_t bits;    ///< of both together; 0 for no code
    uint8_t symbol;  ///< a size; for AC coefficients also a run of zeros, in the high four bits
    uint16_t mask;   ///< of the value bits
};

class Huffman_Table {
public:
    static constexpr int Longest_Code = 16;
    static constexpr int Lookup_Bits = 11;

    /// Takes the counts and symbols of one table off a DHT segment; nothing when they are no prefix code.
    static std::optional<Huffman_Table> Parse(Byte_Cursor& cursor);

    /// The code at the top of `bits`, if it is at most `Lookup_Bits` long.
    Huffman_Code Find_Short(uint64_t bits) const { return short_codes_[bits >> (64 - Lookup_Bits)]; }
    Huffman_Code Find_Long(uint64_t bits) const;

private:
    std::array<Huffman_Code, 1 << Lookup_Bits> short_codes_{};
    std::array<uint32_t, Longest_Code + 1> end_code_{};   ///< by length: one past the last code
    std::array<uint32_t, Longest_Code + 1> end_index_{};  ///< by length: one past the last code's place in `codes_`
    std::vector<Huffman_Code> codes_;
};

/// Reads the codes of one restart interval. It checks nothing as it goes: its data is followed by spare bytes, and the
/// caller asks `Problem` before they can run out.
class Huffman_Reader {
public:
    struct Value {
        int symbol;
        int number;
    };

    /// The most that one `Read` moves on.
    static constexpr size_t Bytes_Per_Value = 4;
    /// How far the reader looks beyond the bits that it has used.
    static constexpr size_t Look_Ahead = 16;

    Huffman_Reader(const uint8_t* data, size_t size) : next_(data), end_(data + size) { Refill(); }

    Value Read(const Huffman_Table& table) {
        // At least 25 bits are left from the last refill, so the lookup need not wait for this one.
        Huffman_Code code = table.Find_Short(bits_);
        Refill();
        if (code.bits == 0) [[unlikely]] {
            code = table.Find_Long(bits_);
            if (code.bits == 0) {
                bad_code_ = true;
                return {};
            }
        }
        const int value = static_cast<int>(bits_ >> (64 - code.bits)) & code.mask;
        bits_ <<= code.bits;
        count_ -= code.bits;
        const int negative = (2 * value - code.mask) >> 31;  // all ones when the value's first bit is 0
        return {code.symbol, value - (code.mask & negative)};
    }

    /// What is wrong with the values read so far; null when they are sound.
    const char* Problem() const {
        if ((next_ - end_) * 8 > static_cast<ptrdiff_t>(count_)) return Ends_Early;
        return bad_code_ ? "bad Huffman code" : nullptr;
    }

private:
    void Refill() {
        bits_ |= Util_Read<uint64_t>(Byte_Order::Big, next_) >> count_;
        next_ += (63 - count_) >> 3;
        count_ |= 56;
    }

    uint64_t bits_ = 0;  ///< the next bit is the highest
    unsigned count_ = 0;
    const uint8_t* next_;
    const uint8_t* end_;
    bool bad_code_ = false;
};

/// A sequential Huffman-coded stream, scan by scan, with the tables in force. It reports its own failures.
class Huffman_Stream {
public:
    using Quantizer = std::array<uint16_t, 64>;  ///< in zigzag order
    enum class Table_Class { DC, AC };

    /// `unchecked_values` is the most that the decoder reads between two looks at `Huffman_Reader::Problem`.
    static std::optional<Huffman_Stream> Open(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                                              size_t unchecked_values);

    /// Whether every component has had its scan.
    bool Complete() const { return components_left_ == 0; }

    [[nodiscard]] bool Next_Scan();

    /// The scan's first restart interval, then the following ones. Each ends the one before.
    std::optional<Huffman_Reader> Next_Interval();

    const JPEG_Frame& Frame() const { return *frame_; }
    const JPEG_Scan& Scan() const { return scan_; }
    size_t Restart_Interval() const { return restart_interval_; }

    /// Null for one that the stream has not defined.
    const Huffman_Table* Table(Table_Class kind, int id) const;
    const Quantizer* Quantizer_Table(int id) const;

    /// Reports the damage. Always false.
    bool Fail(const char* reason) const;

private:
    static constexpr int Table_Slots = 4;

    Huffman_Stream(Window_Handle context, const Bytes& stream, const Frame_Layout& layout, std::vector<uint8_t> data);

    bool Read_Frame(const JPEG_Segment& segment);
    bool Read_Scan(const JPEG_Segment& segment);
    bool Read_Huffman_Tables(const Bytes& body);
    bool Read_Quantizers(const Bytes& body);

    Window_Handle context_;
    JPEG_Segments segments_;
    Frame_Layout layout_;
    std::vector<uint8_t> data_;  ///< the current interval
    std::optional<JPEG_Frame> frame_;
    JPEG_Scan scan_{};
    std::vector<std::optional<Huffman_Table>> tables_{2 * Table_Slots};
    std::array<std::optional<Quantizer>, Table_Slots> quantizers_;
    size_t restart_interval_ = 0;
    int intervals_read_ = 0;
    unsigned components_left_;  ///< a bit for each
};

}  // namespace pelm
