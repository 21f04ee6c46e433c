#include "support/file_builder.h"

#include <algorithm>
#include <cmath>

namespace pelm::test {

File_Builder& File_Builder::f32_ibm(size_t at, double value) {
    if (value == 0) return i32(at, 0);
    uint32_t exponent = 64;
    double fraction = std::abs(value);
    for (; fraction >= 1; ++exponent) fraction /= 16;
    for (; fraction < 1.0 / 16; --exponent) fraction *= 16;
    return put(at, (value < 0 ? 1U << 31 : 0U) | exponent << 24 | static_cast<uint32_t>(std::ldexp(fraction, 24)));
}

File_Builder& File_Builder::f32_vax(size_t at, double value) {
    return put(at, std::rotl(std::bit_cast<uint32_t>(static_cast<float>(4 * value)), 16));
}

File_Builder& File_Builder::text(size_t at, std::string_view value) {
    return raw(at, std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
}

File_Builder& File_Builder::raw(size_t at, std::span<const uint8_t> values) {
    if (at == End) at = size();
    bytes_.resize(std::max(size(), at + values.size()));
    std::ranges::copy(values, bytes_.data() + at);
    return *this;
}

File_Builder& File_Builder::words(size_t at, const std::vector<int>& values) {
    if (at == End) at = size();
    for (size_t i = 0; i < values.size(); ++i) i16(at + 2 * i, values[i]);
    return *this;
}

File_Builder& File_Builder::resize(size_t size) {
    bytes_.resize(size);
    return *this;
}

File_Builder& File_Builder::order(Byte_Order order) {
    order_ = order;
    return *this;
}

}  // namespace pelm::test
