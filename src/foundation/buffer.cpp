#include "foundation/buffer.h"

#include <algorithm>

namespace pelm {

Buffer::Buffer(size_t size, Fill fill)
    : data_(fill == Fill::Zero ? std::make_unique<uint8_t[]>(size) : std::make_unique_for_overwrite<uint8_t[]>(size)),
      size_(size) {}

Buffer::Buffer(std::span<const uint8_t> bytes) : Buffer(bytes.size(), Fill::None) {
    std::copy(bytes.begin(), bytes.end(), data_.get());
}

Buffer Buffer::slice(size_t at, size_t count) const {
    Buffer part;
    if (at <= size_ && count <= size_ - at) {
        part.data_ = {data_, data_.get() + at};
        part.size_ = count;
    }
    return part;
}

void Buffer::Unshare() {
    if (data_.use_count() > 1) *this = Buffer(samples());
}

}  // namespace pelm
