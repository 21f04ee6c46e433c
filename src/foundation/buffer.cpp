#include "foundation/buffer.h"

#include <algorithm>

#include "platform/memory.h"

namespace pelm {

Buffer::Buffer(size_t size, Fill fill) : data_(std::make_unique_for_overwrite<uint8_t[]>(size)), size_(size) {
    // Before a page is touched: the readers that fill a buffer a part at a time would otherwise get small pages.
    Prefer_Large_Pages(std::as_writable_bytes(std::span(data_.get(), size)));
    if (fill == Fill::Zero) std::fill_n(data_.get(), size, uint8_t{0});
}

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
