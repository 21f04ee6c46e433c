#pragma once

#include <map>
#include <string>
#include <string_view>

#include "foundation/message.h"

namespace pelm {

/// While it lives, a warning or report is given only a few times, and at its end one line counts the rest: a fault in
/// each of a thousand frames is one fault. Texts that differ only in their numbers are repeats. A trace gets them all.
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
    Repeat_Limit* outer_;
    std::map<std::string, size_t> counts_;
    size_t withheld_ = 0;
};

}  // namespace pelm
