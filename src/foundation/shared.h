#pragma once

#include <memory>

namespace pelm {

/// A value that copies share until one of them writes it, as `Buffer`s share pixels. A part of a record that most
/// records leave at its defaults, or that every frame of a file has alike, costs a shared pointer in each record this
/// way, however large it is. An unset one reads as a default `T`.
template <class T>
class Shared {
public:
    const T& operator*() const { return value_ ? *value_ : Default(); }
    const T* operator->() const { return &**this; }

    /// The value for writing. A shared one is copied first, which ends the references taken from it for writing;
    /// those taken for reading stay valid while the other holders live.
    T& write() {
        if (!value_) {
            value_ = std::make_shared<T>();
        } else if (value_.use_count() > 1) {
            value_ = std::make_shared<T>(*value_);
        }
        return *value_;
    }

    /// Back to the default value.
    void reset() noexcept { value_.reset(); }

    /// Whether it was ever written: an unset one holds nothing of its own.
    bool is_set() const { return value_ != nullptr; }

    /// Whether both read the same memory, so that either is the other's value.
    bool shares(const Shared& other) const { return value_ == other.value_; }

    void swap(Shared& other) noexcept { value_.swap(other.value_); }

private:
    static const T& Default() {
        static const T value{};
        return value;
    }

    std::shared_ptr<T> value_;
};

}  // namespace pelm
