#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace pelm {

/// A value that copies share until one of them writes it, as `Buffer`s share pixels. A part of a record that most
/// records leave at its defaults, or that every frame of a file has alike, costs a pointer in each record this way,
/// however large it is. An unset one reads as a default `T`.
template <class T>
class Shared {
public:
    Shared() = default;
    Shared(const Shared& other) noexcept : block_(other.block_) {
        if (block_ != nullptr) block_->count.fetch_add(1, std::memory_order_relaxed);
    }
    Shared(Shared&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    Shared& operator=(const Shared& other) noexcept {
        Shared(other).swap(*this);
        return *this;
    }
    Shared& operator=(Shared&& other) noexcept {
        Shared(std::move(other)).swap(*this);
        return *this;
    }
    ~Shared() { Release(); }

    const T& operator*() const { return block_ != nullptr ? block_->value : Default(); }
    const T* operator->() const { return &**this; }

    /// The value for writing. A shared one is copied first, which ends the references taken from it for writing;
    /// those taken for reading stay valid while the other holders live.
    T& write() {
        if (block_ == nullptr) {
            block_ = new Block{};
        } else if (block_->count.load(std::memory_order_acquire) > 1) {
            Block* own = new Block{{1}, block_->value};
            Release();
            block_ = own;
        }
        return block_->value;
    }

    /// Back to the default value.
    void reset() noexcept { Shared().swap(*this); }

    /// Whether it was ever written: an unset one holds nothing of its own.
    bool is_set() const { return block_ != nullptr; }

    /// Whether both read the same memory, so that either is the other's value.
    bool shares(const Shared& other) const { return block_ == other.block_; }

    void swap(Shared& other) noexcept { std::swap(block_, other.block_); }

private:
    struct Block {
        std::atomic<uint32_t> count{1};
        T value;
    };

    static const T& Default() {
        static const T value{};
        return value;
    }

    void Release() noexcept {
        if (block_ != nullptr && block_->count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block_;
        block_ = nullptr;
    }

    Block* block_ = nullptr;
};

}  // namespace pelm
