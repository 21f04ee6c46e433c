#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/bytes.h"

namespace pelm::test {

/// Builds a file in memory, field by field. It grows with zeros to hold whatever is put into it, and `End` as the
/// offset appends.
class File_Builder {
public:
    static constexpr size_t End = SIZE_MAX;

    explicit File_Builder(Byte_Order order = Byte_Order::Little, size_t size = 0) : order_(order), bytes_(size) {}

    File_Builder& u8(size_t at, int value) { return put(at, static_cast<uint8_t>(value)); }
    File_Builder& i16(size_t at, int value) { return put(at, static_cast<uint16_t>(value)); }
    File_Builder& i32(size_t at, int64_t value) { return put(at, static_cast<uint32_t>(value)); }
    File_Builder& f32(size_t at, double value) { return put(at, std::bit_cast<uint32_t>(static_cast<float>(value))); }
    File_Builder& f64(size_t at, double value) { return put(at, std::bit_cast<uint64_t>(value)); }
    File_Builder& f32_ibm(size_t at, double value);
    File_Builder& f32_vax(size_t at, double value);

    File_Builder& text(size_t at, std::string_view value);
    File_Builder& raw(size_t at, std::span<const uint8_t> values);
    File_Builder& raw(size_t at, std::initializer_list<uint8_t> values) { return raw(at, std::span(values)); }

    /// A run of 16-bit values, such as pixels.
    File_Builder& words(size_t at, const std::vector<int>& values);

    /// Cuts the file, or pads it with zeros.
    File_Builder& resize(size_t size);

    /// The byte order of the fields that follow.
    File_Builder& order(Byte_Order order);

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& content() const { return bytes_; }
    Bytes bytes() const { return Bytes(bytes_, order_); }

private:
    template <class Unsigned>
    File_Builder& put(size_t at, Unsigned bits) {
        return raw(at, Util_Write(Byte_Order::Little, Reorder(bits, order_)));
    }

    Byte_Order order_;
    std::vector<uint8_t> bytes_;
};

}  // namespace pelm::test
