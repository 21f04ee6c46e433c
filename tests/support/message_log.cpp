#include "support/message_log.h"

namespace pelm::test {
namespace {

Message_Log* Current_Log = nullptr;

}  // namespace

Message_Log::Message_Log() : current_(Current_Log, this) {}

int Message_Log::Receive(Window_Handle, Level level, const std::string& text) {
    Current_Log->entries_.push_back({level, text});
    return 1;
}

std::string Message_Log::Text() const {
    std::string text;
    for (const Entry& entry : entries_) text += Message_Clean(entry.text) + '\n';
    return text;
}

int Message_Log::Count(std::string_view part) const {
    int count = 0;
    for (const Entry& entry : entries_) count += Message_Clean(entry.text).find(part) != std::string::npos;
    return count;
}

}  // namespace pelm::test
