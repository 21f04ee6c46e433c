#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <utility>

#include "foundation/buffer.h"
#include "foundation/bytes.h"
#include "platform/file.h"
#include "platform/window_handle.h"

namespace pelm {

class Byte_Ranges;
class Read_Watch;

/// A file or a memory buffer with its own read position. It reports its own failures, so a caller only passes them on,
/// and it refuses a read of more than is left before allocating for it. A failed call leaves the position alone.
/// Its reads count in the `Read_Watch` that was innermost on the thread that opened it, if any, on whatever thread
/// they run. One thread at a time moves it and reads from its position; `Read_Into_At` alone may run on several at
/// once, while nothing else uses the input.
class Input {
public:
    using Where = std::source_location;

    /// Offsets in a record are 32-bit, so larger files are refused.
    static constexpr int64_t Largest_File = INT32_MAX;

    static std::optional<Input> Open(Window_Handle context, const std::string& path, Where where = Where::current());

    /// Opens without a message, for a file that may be absent or a caller with a message of its own.
    static std::optional<Input> Try_Open(Window_Handle context, const std::string& path);

    Input(Window_Handle context, Bytes memory, std::string name = "from stream");

    Window_Handle Context() const { return context_; }
    const std::string& Name() const { return name_; }
    int64_t Size() const { return size_; }
    int64_t Position() const { return position_; }
    int64_t Left() const { return size_ - position_; }
    bool At_End() const { return position_ == size_; }

    /// Whether these bytes exist; no message.
    bool Has(int64_t offset, int64_t count) const { return offset >= 0 && count >= 0 && count <= size_ - offset; }

    /// The same, with the end-of-file message when they do not. Every read asks, so it is inline.
    [[nodiscard]] bool Require(int64_t offset, int64_t count, Where where = Where::current()) const {
        return Has(offset, count) || Report_Short(Has(offset, 0) ? size_ - offset : 0, count, where);
    }

    /// Moves to an offset from 0 to the size.
    [[nodiscard]] bool Seek(int64_t offset, Where where = Where::current());

    /// Whether `Seek` could move there, with its messages when it could not.
    [[nodiscard]] bool Require_Seek(int64_t offset, Where where = Where::current()) const;

    /// Moves forward. A negative count fails, so that a walk over lengths from a file always ends.
    [[nodiscard]] bool Skip(int64_t count, Where where = Where::current());

    /// Exactly `count` bytes. Small reads are buffered, and a memory input is never copied.
    std::optional<Bytes> Read(int64_t count, Byte_Order order = Byte_Order::Little, Where where = Where::current());

    /// The same bytes, viewed without a share in their memory, which costs a count up and down again: valid only until
    /// the next read of this input, for a caller that decodes or copies them at once.
    std::optional<Bytes> Read_View(int64_t count, Byte_Order order = Byte_Order::Little,
                                   Where where = Where::current());

    /// The same bytes without reading them: the position stays and nothing counts as read. For a decoder that looks
    /// ahead and then takes what it decoded with `Take_Peeked`.
    std::optional<Bytes> Peek_View(int64_t count, Byte_Order order = Byte_Order::Little,
                                   Where where = Where::current());

    /// Takes `count` of the `peeked` bytes that `Peek_View` showed, as reading all of them and seeking back to the end
    /// of the first `count` would, but with one record of the read.
    void Take_Peeked(int64_t count, int64_t peeked);

    /// Seeks, then reads.
    std::optional<Bytes> Read_At(int64_t offset, int64_t count, Byte_Order order = Byte_Order::Little,
                                 Where where = Where::current());

    /// `count` bytes, or what is left.
    std::optional<Bytes> Read_Up_To(int64_t count, Byte_Order order = Byte_Order::Little,
                                    Where where = Where::current());
    std::optional<Bytes> Read_Rest(Byte_Order order = Byte_Order::Little, Where where = Where::current()) {
        return Read(Left(), order, where);
    }

    /// Exactly `count` bytes in a buffer of their own, for pixels. `field` names it in the memory-error message.
    std::optional<Buffer> Read_Buffer(int64_t count, const char* field = "ima->data", Where where = Where::current());

    /// Fills all of `target`.
    [[nodiscard]] bool Read_Into(std::span<uint8_t> target, Where where = Where::current());

    /// Seeks to `offset` and fills all of `target` as `Seek` and `Read_Into` would, with their checks and messages, but
    /// leaves the position alone and needs no buffer of its own: several threads may read at once, as the decoders of
    /// a file's frames do.
    [[nodiscard]] bool Read_Into_At(int64_t offset, std::span<uint8_t> target, Where where = Where::current()) const;

    /// For a reader that learns only after reading a value that it holds pixels: while a `Read_Watch` lives, these
    /// bytes are no part of the header after all.
    void Count_As_Pixels(int64_t offset, int64_t count);

private:
    friend class Unmeasured_Reads;

    Input(Window_Handle context, std::shared_ptr<const File> file, std::string path);

    /// `reported` says whether the failure has had its message.
    static std::optional<Input> Open_File(Window_Handle context, const std::string& path, bool& reported);

    bool In_Window(int64_t count) const { return window_.has(position_ - window_start_, count); }
    bool Read_File(int64_t offset, std::span<uint8_t> target, Where where) const;
    bool Load_Window(int64_t count, Where where);
    bool Report_Short(int64_t got, int64_t wanted, Where where) const;
    void Watch_Reads();
    void Note_Read(int64_t count);
    void Note_Seek(int64_t offset);

    Window_Handle context_;
    std::string name_;
    std::shared_ptr<const File> file_;  ///< null for memory; shared with the other inputs of a load that name it
    Bytes window_;                      ///< the part of a file read last, or the whole of a memory input
    Buffer window_memory_;              ///< what `window_` of a file views, read into again once no view of it is left
    int64_t window_start_ = 0;
    int64_t size_;
    int64_t position_ = 0;
    const void* memory_ = nullptr;  ///< the start of a memory input, which names it to a `Read_Watch`
    int64_t last_read_at_ = 0;      ///< the bytes read last, while a `Read_Watch` lives
    int64_t last_read_end_ = 0;
    Read_Watch* watch_ = nullptr;    ///< where the reads count, or null
    Byte_Ranges* ranges_ = nullptr;  ///< this input's in `watch_`; null also while its reads are unmeasured
};

/// While it lives, the reads of `input` are no part of the header: they look into pixels to find them, or take the
/// whole file in one piece, of which the reader itself tells header from pixels.
class Unmeasured_Reads {
public:
    explicit Unmeasured_Reads(Input& input) : input_(input), ranges_(std::exchange(input.ranges_, nullptr)) {}
    ~Unmeasured_Reads() { input_.ranges_ = ranges_; }
    Unmeasured_Reads(const Unmeasured_Reads&) = delete;
    Unmeasured_Reads& operator=(const Unmeasured_Reads&) = delete;

private:
    Input& input_;
    Byte_Ranges* ranges_;
};

}  // namespace pelm
