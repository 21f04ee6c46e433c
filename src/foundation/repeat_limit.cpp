#include "foundation/repeat_limit.h"

namespace pelm {
namespace {

constexpr size_t Most_Repeats = 10;
constexpr std::string_view Number_Characters = "0123456789+-.";

}  // namespace

Repeat_Limit::Repeat_Limit(Window_Handle context) : context_(context) {}

Repeat_Limit::~Repeat_Limit() {
    scope_.reset();  // an outer limit counts the line that counts the rest
    if (withheld_ > 0) Report_Warning(context_, "%zu more messages like these are not shown", withheld_);
}

bool Repeat_Limit::Withholds(Level level, std::string_view text) {
    const bool is_limited = Level_Kind(level) == Level::Warning || Level_Kind(level) == Level::Report;
    Repeat_Limit* innermost = Thread_Scope<Repeat_Limit>::Innermost();
    if (!innermost || !is_limited || Trace_Level != 0) return false;

    std::string words(text);
    std::erase_if(words, [](char c) { return Number_Characters.find(c) != std::string_view::npos; });
    if (++innermost->counts_[words] <= Most_Repeats) return false;
    ++innermost->withheld_;
    return true;
}

}  // namespace pelm
