#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/thread_scope.h"

namespace pelm {

/// Tells whether anything read outside its `Bytes` on this thread while the watch lived (a `Thread_Scope`). The
/// pipeline keeps one around every header and pixel read and refuses the file when it has tripped. Watches nest, and
/// an inner one keeps its mark to itself.
class Overrun_Watch {
public:
    Overrun_Watch() = default;

    [[nodiscard]] bool Tripped() const { return tripped_; }

    /// Trips the innermost watch of this thread.
    [[gnu::cold]] static void Mark();

private:
    bool tripped_ = false;
    Thread_Scope<Overrun_Watch> scope_{this};
};

class Byte_Cursor;

/// A read-only run of untrusted bytes with a byte order. A read outside it yields zero, or nothing, and trips the
/// `Overrun_Watch`. Offsets are signed and wide, so sums of a file's 32-bit numbers need no care.
/// Copies and parts are cheap and keep the memory alive.
class Bytes {
public:
    Bytes() = default;
    explicit Bytes(std::vector<uint8_t> bytes, Byte_Order order = Byte_Order::Little);
    Bytes(std::shared_ptr<const void> owner, std::span<const uint8_t> bytes, Byte_Order order = Byte_Order::Little)
        : owner_(std::move(owner)), data_(bytes.data()), size_(static_cast<int64_t>(bytes.size())), order_(order) {}

    /// A view that was moved from is empty, never left without its owner.
    Bytes(Bytes&& other) noexcept { *this = std::move(other); }
    Bytes& operator=(Bytes&& other) noexcept {
        owner_ = std::move(other.owner_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        order_ = other.order_;
        return *this;
    }
    Bytes(const Bytes&) = default;
    Bytes& operator=(const Bytes&) = default;

    /// A view of memory that the caller keeps alive.
    static Bytes Borrow(std::span<const uint8_t> bytes, Byte_Order order = Byte_Order::Little) {
        return {nullptr, bytes, order};
    }

    int64_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Byte_Order order() const { return order_; }

    /// Whether these bytes exist. Asking is never an overrun.
    bool has(int64_t at, int64_t count) const { return at >= 0 && count >= 0 && at <= size_ && count <= size_ - at; }

    /// Whether `signature` stands at `at`. Asking is never an overrun.
    bool matches(int64_t at, std::string_view signature) const;

    template <class T>
    T get(int64_t at) const {
        if (at >= 0 && at <= size_ - static_cast<int64_t>(sizeof(T))) [[likely]] {
            return Util_Read<T>(order_, data_ + at);
        }
        Overrun_Watch::Mark();
        return T{};
    }
    uint8_t u8(int64_t at) const { return get<uint8_t>(at); }
    int8_t i8(int64_t at) const { return get<int8_t>(at); }
    uint16_t u16(int64_t at) const { return get<uint16_t>(at); }
    int16_t i16(int64_t at) const { return get<int16_t>(at); }
    uint32_t u32(int64_t at) const { return get<uint32_t>(at); }
    int32_t i32(int64_t at) const { return get<int32_t>(at); }
    int64_t i64(int64_t at) const { return get<int64_t>(at); }
    float f32(int64_t at) const { return get<float>(at); }
    double f64(int64_t at) const { return get<double>(at); }
    float f32_ibm(int64_t at) const { return Float_From_IBM(u32(at)); }
    float f32_vax(int64_t at) const { return Float_From_VAX(u32(at)); }

    /// A text field: `width` bytes, or those before the first NUL.
    std::string text(int64_t at, int64_t width) const;

    /// The same without the blanks around it.
    std::string trimmed(int64_t at, int64_t width) const;

    /// A part, with offsets that count from its start.
    Bytes sub(int64_t at, int64_t count) const;
    Bytes from(int64_t at) const { return sub(at, has(at, 0) ? size_ - at : 0); }
    Bytes with_order(Byte_Order order) const { return {owner_, span(), order}; }

    Byte_Cursor cursor(int64_t at = 0) const;

    /// All of it, for a library or for a loop whose bounds have been checked. Valid while these `Bytes` live.
    std::span<const uint8_t> span() const { return {data_, static_cast<size_t>(size_)}; }
    std::string_view chars() const { return {reinterpret_cast<const char*>(data_), static_cast<size_t>(size_)}; }

private:
    std::shared_ptr<const void> owner_;
    const uint8_t* data_ = nullptr;
    int64_t size_ = 0;
    Byte_Order order_ = Byte_Order::Little;
};

/// Reads `Bytes` in sequence. A read past the end still advances, so `while (!cursor.at_end())` always ends.
class Byte_Cursor {
public:
    explicit Byte_Cursor(Bytes bytes) : bytes_(std::move(bytes)) {}

    int64_t position() const { return position_; }
    int64_t left() const { return at_end() ? 0 : bytes_.size() - position_; }
    bool at_end() const { return position_ >= bytes_.size(); }

    /// Whether this cursor has gone past the end, for a decoder that gives its own message.
    bool overrun() const { return position_ > bytes_.size(); }

    template <class T>
    T get() {
        const T value = bytes_.get<T>(position_);
        position_ += sizeof(T);
        return value;
    }
    uint8_t u8() { return get<uint8_t>(); }
    int8_t i8() { return get<int8_t>(); }
    uint16_t u16() { return get<uint16_t>(); }
    int16_t i16() { return get<int16_t>(); }
    uint32_t u32() { return get<uint32_t>(); }
    int32_t i32() { return get<int32_t>(); }
    float f32() { return get<float>(); }
    double f64() { return get<double>(); }

    Bytes take(int64_t count);
    std::string text(int64_t width);

    /// A negative count is an overrun like one that is too large: a cursor never goes back.
    void skip(int64_t count);

private:
    Bytes bytes_;
    int64_t position_ = 0;
};

inline Byte_Cursor Bytes::cursor(int64_t at) const {
    Byte_Cursor cursor(*this);
    cursor.skip(at);
    return cursor;
}

}  // namespace pelm
