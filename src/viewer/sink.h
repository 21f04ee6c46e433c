#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/message.h"

// The viewer's message sink: the console, standard output, and the trace, audit and error-log files.

namespace pelm {

/// What shows messages to the user. Texts keep their markup.
class Message_Display {
public:
    virtual void Show_Message(std::string_view text) = 0;
    virtual void Replace_Last_Message(std::string_view text) = 0;

    /// There is something for `Thread_Lines_Take` or `Sink_Show_Waiting`. It may be called from any thread.
    virtual void Thread_Lines_Waiting() = 0;

protected:
    ~Message_Display() = default;
};

/// Makes `My_Error_Fct` the sink for as long as it lives, which is one run of the program to the error log. The thread
/// that installs it is the one that shows messages: the others' wait for `Sink_Show_Waiting`, in their order.
class Sink_Installation {
public:
    explicit Sink_Installation(Message_Display& display);
    ~Sink_Installation();
    Sink_Installation(const Sink_Installation&) = delete;
    Sink_Installation& operator=(const Sink_Installation&) = delete;
};

int My_Error_Fct(Window_Handle owner, Level level, const std::string& text);

/// Empties the queue of thread messages, oldest first. It holds the latest 128.
std::vector<std::string> Thread_Lines_Take();

/// On the thread that installed the sink: shows what the other threads have sent since, oldest first.
void Sink_Show_Waiting();

std::string Trace_File_Path();

}  // namespace pelm
