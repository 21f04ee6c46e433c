#include "foundation/read_watch.h"

#include <algorithm>
#include <utility>

namespace pelm {

void Byte_Ranges::Add_Elsewhere(int64_t at, int64_t end) {
    if (at >= end) return;
    if (!ranges_.empty() && ranges_.back().at <= at) {
        ranges_.push_back({at, end});
        return;
    }
    const auto first = std::ranges::lower_bound(ranges_, at, {}, &Range::end);
    auto last = first;
    Range merged{at, end};
    for (; last != ranges_.end() && last->at <= end; ++last) {
        merged.at = std::min(merged.at, last->at);
        merged.end = std::max(merged.end, last->end);
    }
    ranges_.insert(ranges_.erase(first, last), merged);
}

void Byte_Ranges::Remove_Held(int64_t at, int64_t end) {
    // Only the ranges that end after `at` and begin before `end` change; a look-ahead is mostly the last of them.
    const auto first = std::ranges::upper_bound(ranges_, at, {}, &Range::end);
    auto last = first;
    while (last != ranges_.end() && last->at < end) ++last;
    if (first == last) return;
    // A header read a little ahead and then taken back: the range only gets shorter. This runs for each element.
    const Range before = {first->at, at};
    const Range after = {end, std::prev(last)->end};
    const bool keeps_before = before.at < before.end;
    const bool keeps_after = after.at < after.end;
    if (keeps_before != keeps_after && std::next(first) == last) {
        *first = keeps_before ? before : after;
        return;
    }
    const Range kept[] = {before, after};
    const auto from = kept + (keeps_before ? 0 : 1);
    const auto to = kept + (keeps_after ? 2 : 1);
    ranges_.insert(ranges_.erase(first, last), from, to);
}

std::optional<Byte_Ranges::Range> Byte_Ranges::Holding(int64_t offset) const {
    const auto found = std::ranges::upper_bound(ranges_, offset, {}, &Range::at);
    if (found == ranges_.begin()) return std::nullopt;
    const Range& range = *std::prev(found);
    if (offset < range.end) return range;
    return std::nullopt;
}

std::optional<Byte_Ranges::Range> Byte_Ranges::Overlapping(int64_t at, int64_t end) const {
    const auto found = std::ranges::upper_bound(ranges_, at, {}, &Range::end);
    if (at >= end || found == ranges_.end() || found->at >= end) return std::nullopt;
    return *found;
}

Byte_Ranges Read_Watch::Of_File(const std::string& path) const {
    const auto found = files_.find(path);
    return found == files_.end() ? Byte_Ranges() : found->second;
}

Byte_Ranges Read_Watch::Of_Memory(const void* data) const {
    const auto found = memory_.find(data);
    return found == memory_.end() ? Byte_Ranges() : found->second;
}

Byte_Ranges& Read_Watch::Ranges_For(const std::string& path, const void* memory) {
    return memory ? memory_[memory] : files_[path];
}

void Read_Watch::Add_Shared(Byte_Ranges& ranges, int64_t at, int64_t end) {
    const std::lock_guard guard(shared_adds_);
    ranges.Add(at, end);
}

}  // namespace pelm
