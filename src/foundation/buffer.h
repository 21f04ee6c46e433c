#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "foundation/bytes.h"

namespace pelm {

/// Memory for pixels. Copies and slices share it until one of them is written to, so splitting a volume copies nothing.
/// One whose size comes from a file is made by `Allocate_Buffer`.
class Buffer {
public:
    enum class Fill { Zero, None };

    Buffer() = default;
    explicit Buffer(size_t size, Fill fill = Fill::Zero);
    explicit Buffer(std::span<const uint8_t> bytes);

    /// A buffer that was moved from is empty.
    Buffer(Buffer&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
    Buffer& operator=(Buffer&& other) noexcept {
        data_ = std::move(other.data_);
        size_ = std::exchange(other.size_, 0);
        return *this;
    }
    Buffer(const Buffer& other) = default;
    Buffer& operator=(const Buffer& other) = default;
    ~Buffer() = default;

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    /// Whether a copy, a slice or a view shares the memory, so that writing would copy it.
    bool shared() const { return data_.use_count() > 1; }

    /// The whole samples of type `T` that it holds.
    template <class T = uint8_t>
    std::span<const T> samples() const {
        return {reinterpret_cast<const T*>(data_.get()), size_ / sizeof(T)};
    }

    /// The same for writing. Shared memory is copied first, which ends the spans taken earlier.
    template <class T = uint8_t>
    std::span<T> writable() {
        Unshare();
        return {reinterpret_cast<T*>(data_.get()), size_ / sizeof(T)};
    }

    /// `count` bytes from `at` on, which must be a multiple of the sample size; empty if they are not all there.
    Buffer slice(size_t at, size_t count) const;

    /// A checked view, which shares the memory like a copy.
    Bytes bytes(Byte_Order order = Byte_Order::Little) const { return {data_, samples(), order}; }

private:
    void Unshare();

    std::shared_ptr<uint8_t[]> data_;
    size_t size_ = 0;
};

}  // namespace pelm
