#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/thread_scope.h"

// What a reader has read of its inputs: the pipeline keeps the bytes that a header read took, so that no pixels are
// taken from inside them.

namespace pelm {

/// Byte ranges of one input, sorted and merged.
class Byte_Ranges {
public:
    struct Range {
        int64_t at;
        int64_t end;  ///< one past the last byte

        friend bool operator==(const Range&, const Range&) = default;
    };

    void Add(int64_t at, int64_t end);

    /// Takes these bytes out again.
    void Remove(int64_t at, int64_t end);

    /// The range that holds this byte.
    std::optional<Range> Holding(int64_t offset) const;

    /// The first range that shares a byte with `at` to `end` (one past the last).
    std::optional<Range> Overlapping(int64_t at, int64_t end) const;

    bool empty() const { return ranges_.empty(); }
    const std::vector<Range>& ranges() const { return ranges_; }

private:
    std::vector<Range> ranges_;
};

/// While it lives (a `Thread_Scope`), every `Input` of this thread tells it which bytes it reads. Bytes that a reader
/// reads and then steps back over (a look-ahead, as a line reader makes) do not count. Watches nest; only the innermost
/// is told.
class Read_Watch {
public:
    Read_Watch();

    /// What was read of a file, by the path it was opened with.
    Byte_Ranges Of_File(const std::string& path) const;

    /// What was read of memory that begins at `data`.
    Byte_Ranges Of_Memory(const void* data) const;

    /// The ranges of an input, or null when no watch lives. For `Input`.
    static Byte_Ranges* Ranges_For(const std::string& path, const void* memory);

    /// Tells apart the watch that `Ranges_For` answers for, so that an input can keep its answer; 0 for none.
    static uint64_t Innermost_Serial();

private:
    uint64_t serial_;
    std::map<std::string, Byte_Ranges> files_;
    std::map<const void*, Byte_Ranges> memory_;
    Thread_Scope<Read_Watch> scope_{this};
};

/// While it lives, the reads of this thread are no part of the header: they look into pixels to find them, or take
/// the whole file in one piece, of which the reader itself tells header from pixels.
class Unmeasured_Reads {
public:
    Unmeasured_Reads() = default;

private:
    Thread_Scope<Read_Watch> paused_{nullptr};
};

}  // namespace pelm
