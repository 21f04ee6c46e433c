#include "foundation/repeat_limit.h"

#include <utility>

namespace pelm {
namespace {

constexpr size_t Most_Repeats = 10;
constexpr std::string_view Number_Characters = "0123456789+-.";

// A load may run on a thread of its own, and its limit is for its own messages.
thread_local Repeat_Limit* innermost = nullptr;

}  // namespace

Repeat_Limit::Repeat_Limit(Window_Handle context) : context_(context), outer_(std::exchange(innermost, this)) {}

Repeat_Limit::~Repeat_Limit() {
    innermost = outer_;
    if (withheld_ > 0) Report_Warning(context_, "%zu more messages like these are not shown", withheld_);
}

bool Repeat_Limit::Withholds(Level level, std::string_view text) {
    const bool is_limited = Level_Kind(level) == Level::Warning || Level_Kind(level) == Level::Report;
    if (!innermost || !is_limited || Trace_Level != 0) return false;

    std::string words(text);
    std::erase_if(words, [](char c) { return Number_Characters.find(c) != std::string_view::npos; });
    if (++innermost->counts_[words] <= Most_Repeats) return false;
    ++innermost->withheld_;
    return true;
}

}  // namespace pelm
