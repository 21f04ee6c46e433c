#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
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

    /// Readers mostly go forward, so the new bytes usually join the last range: that runs for each element of a data
    /// set, and is short enough to inline.
    void Add(int64_t at, int64_t end) {
        if (!ranges_.empty() && ranges_.back().at <= at && at <= ranges_.back().end) {
            ranges_.back().end = std::max(ranges_.back().end, end);
        } else {
            Add_Elsewhere(at, end);
        }
    }

    /// Takes these bytes out again. Mostly there are none beyond the last range.
    void Remove(int64_t at, int64_t end) {
        if (at < end && !ranges_.empty() && at < ranges_.back().end) Remove_Held(at, end);
    }

    /// The range that holds this byte.
    std::optional<Range> Holding(int64_t offset) const;

    /// The first range that shares a byte with `at` to `end` (one past the last).
    std::optional<Range> Overlapping(int64_t at, int64_t end) const;

    bool empty() const { return ranges_.empty(); }
    const std::vector<Range>& ranges() const { return ranges_; }

private:
    void Add_Elsewhere(int64_t at, int64_t end);
    void Remove_Held(int64_t at, int64_t end);

    std::vector<Range> ranges_;
};

/// While it lives (a `Thread_Scope`), every `Input` opened on its thread tells it which bytes it reads, whichever
/// thread reads them: the input holds the watch from its opening on. Bytes that a reader reads and then steps back over
/// (a look-ahead, as a line reader makes) do not count. Watches nest; an input counts in the innermost when it opens.
class Read_Watch {
public:
    Read_Watch() = default;
    Read_Watch(const Read_Watch&) = delete;
    Read_Watch& operator=(const Read_Watch&) = delete;

    /// What was read of a file, by the path it was opened with.
    Byte_Ranges Of_File(const std::string& path) const;

    /// What was read of memory that begins at `data`.
    Byte_Ranges Of_Memory(const void* data) const;

    /// The watch that an input opened now on this thread counts in, or null. For `Input`.
    static Read_Watch* Innermost() { return Thread_Scope<Read_Watch>::Innermost(); }

    /// The ranges of an input, which stay where they are while the watch lives. For `Input`.
    Byte_Ranges& Ranges_For(const std::string& path, const void* memory);

    /// Adds to the ranges of an input that several threads read at once. What ends up there is the union of what they
    /// read, whatever order they add it in.
    void Add_Shared(Byte_Ranges& ranges, int64_t at, int64_t end);

private:
    std::map<std::string, Byte_Ranges> files_;
    std::map<const void*, Byte_Ranges> memory_;
    std::mutex shared_adds_;
    Thread_Scope<Read_Watch> scope_{this};
};

}  // namespace pelm
