#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/message.h"
#include "foundation/thread_scope.h"

namespace pelm {

/// While it lives (a `Thread_Scope`), a warning or report is given only a few times, and at its end one line counts the
/// rest: a fault in each of a thousand frames is one fault. Texts that differ only in their numbers are repeats. A
/// trace gets them all. A step of a load opens one for its own messages (the header read, a data set, the pixel reads),
/// so it is no part of the load's scope: each gives its own count when it ends. Messages count on the thread that shows
/// them, where the frame loop replays what its steps sent elsewhere.
class Repeat_Limit {
public:
    explicit Repeat_Limit(Window_Handle context);
    ~Repeat_Limit();
    Repeat_Limit(const Repeat_Limit&) = delete;
    Repeat_Limit& operator=(const Repeat_Limit&) = delete;

    /// Counts a message with the innermost limit, if there is one.
    static bool Withholds(Level level, std::string_view text);

private:
    Window_Handle context_;
    std::map<std::string, size_t> counts_;
    size_t withheld_ = 0;
    std::optional<Thread_Scope<Repeat_Limit>> scope_{std::in_place, this};  ///< ends before the count is given
};

}  // namespace pelm
