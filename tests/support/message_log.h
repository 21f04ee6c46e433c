#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/message.h"
#include "support/scoped.h"

namespace pelm::test {

/// Collects all messages while it lives, with the levels that the viewer sets.
class Message_Log {
public:
    struct Entry {
        Level level;
        std::string text;  ///< with its markup
    };

    Message_Log();

    const std::vector<Entry>& Entries() const { return entries_; }
    void Clear() { entries_.clear(); }

    /// All messages without their markup, a line each: EXPECT_THAT(log.Text(), HasSubstr("...")).
    std::string Text() const;

    /// The number of messages that hold `part`, markup aside.
    int Count(std::string_view part) const;

private:
    static int Receive(Window_Handle owner, Level level, const std::string& text);

    std::vector<Entry> entries_;
    Scoped<Message_Log*> current_;
    Scoped<Message_Sink> sink_{Error_Fct_Hook, Receive};
    Scoped<Level> error_level_{Error_Level, Level::Warning};
    Scoped<Level> warning_level_{Warning_Level, Level::Warning};
    Scoped<Level> report_level_{Report_Level, Level::Report};
};

}  // namespace pelm::test
