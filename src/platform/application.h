#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace pelm {

/// The connection to the display. Windows, fonts, dialogs and the clipboard work while it lives; there is one at most.
class Application {
public:
    /// Null when there is no display. Numbers and dates keep printing as in the "C" locale.
    static std::unique_ptr<Application> Start(std::string_view name);

    virtual ~Application() = default;

    /// The message loop: delivers events until `Application_Quit`, and gives its exit code.
    virtual int Run() = 0;

    /// Delivers the events that are waiting, and returns.
    virtual void Deliver_Events() = 0;
};

/// Ends the message loop, or keeps it from starting.
void Application_Quit(int exit_code);

/// Runs `action` on the thread of the message loop once the events posted before it have been handled. It may be
/// called from any thread; without an `Application` the action is dropped.
void Application_Post(std::function<void()> action);

/// Runs `action` on the thread of the message loop after that many milliseconds; from that thread only.
void Application_Post_After(int milliseconds, std::function<void()> action);

}  // namespace pelm
