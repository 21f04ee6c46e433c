#include "viewer/sink.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/format.h"
#include "foundation/program.h"
#include "foundation/strings.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace pelm {
namespace {

constexpr char Error_Log_File[] = "Pelmarinth.err";
constexpr size_t Most_Thread_Lines = 128;
constexpr size_t Longest_Thread_Line = 1023;
constexpr uint8_t Audit_Everything = 1;
constexpr int Never = INT8_MAX + 1;

struct Level_Row {
    Level level;
    const char* word;
    int traced_from;  ///< the lowest trace level, 0 aside, that files it
    bool audited;     ///< in the audit mode that takes more than audit lines
};

// clang-format off
constexpr Level_Row Level_Rows[] = {
    {Level::Error,     "ERROR:   ",     INT8_MIN, true},
    {Level::Warning,   "WARNING: ",     -2,       true},
    {Level::Report,    "REPORT: ",      -1,       true},
    {Level::Thread,    "THREAD:  ",     -1,       true},
    {Level::Overwrite, "OVER: ",        -1,       false},
    {Level::Trace_1,   "TRACE:   ",     1,        false},
    {Level::Audit,     "AUDIT:   ",     Never,    true},
    {Level::Error_Log, "ERROR LOG:   ", Never,    false},
};
// clang-format on

struct Waiting_Message {
    Level level;
    std::string text;
};

struct Sink_State {
    Message_Display* display = nullptr;
    std::thread::id display_thread;
    std::vector<std::string> thread_lines;
    std::vector<Waiting_Message> waiting;  ///< from other threads, for the display
    bool error_log_started = false;
};
Sink_State state;

/// Over the files and the queues, which a load on a thread of its own shares with the windows.
std::recursive_mutex sink_lock;

const Level_Row* Row_Of(Level level) {
    if (level > Level::Trace_1 && level <= Level::Trace_9) level = Level::Trace_1;
    const auto* row = std::ranges::find(Level_Rows, level, &Level_Row::level);
    return row == std::end(Level_Rows) ? nullptr : row;
}

std::string Log_Path(const std::string& name) { return Contains(name, '/') ? name : Scratch_Dir + name; }

void Trace(const Level_Row& row, int depth, const std::string& text) {
    if (Trace_Level == 0) return;
    const std::string line = row.word + std::string(4 * static_cast<size_t>(std::max(depth - 1, 0)), ' ') + text + '\n';
    if (Trace_Level >= row.traced_from) Log_File_Append(Trace_File_Path(), line);
    if (Trace_Level > 0) {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
}

void Audit(const Level_Row& row, const std::string& text) {
    if (Audit_Mode == Audit_Everything ? row.audited : Audit_Mode != 0 && row.level == Level::Audit) {
        Log_File_Append(Audit_File_Path(), Local_Time_Text(Clock_Now(), "%d-%b-%Y %H:%M:%S") + ' ' + text + '\n');
    }
}

void Log_Error(const std::string& text) {
    std::string heading;
    if (!std::exchange(state.error_log_started, true)) {
        heading = String_Format("\n======== %s %s =====(%s)========\n", Prog_Name.c_str(), Prog_Version.c_str(),
                                Prog_Date.c_str());
    }
    Log_File_Append(Log_Path(Error_Log_File), heading + text + '\n');
}

void Queue_Thread_Line(Message_Display& display, const std::string& text) {
    std::vector<std::string>& lines = state.thread_lines;
    if (lines.size() == Most_Thread_Lines) lines.erase(lines.begin());
    lines.push_back(text.substr(0, Longest_Thread_Line));
    if (lines.size() == 1 && state.waiting.empty()) display.Thread_Lines_Waiting();
}

/// A display is drawn on one thread; the others' messages wait for it, all of them and in their order.
void Queue_Waiting(Message_Display& display, Level level, const std::string& text) {
    state.waiting.push_back({level, text});
    if (state.waiting.size() == 1 && state.thread_lines.empty()) display.Thread_Lines_Waiting();
}

void Show(Message_Display& display, Level level, const std::string& text) {
    switch (level) {
        case Level::Error: return display.Show_Message(MARK_BOLD MARK_RED + text);
        case Level::Warning:
        case Level::Report: return display.Show_Message(text);
        case Level::Overwrite: return display.Replace_Last_Message(text);
        case Level::Thread: return Queue_Thread_Line(display, text);
        default: return;
    }
}

}  // namespace

Sink_Installation::Sink_Installation(Message_Display& display) {
    const std::lock_guard guard(sink_lock);
    state = {&display, std::this_thread::get_id()};
    Error_Fct_Hook = My_Error_Fct;
}

Sink_Installation::~Sink_Installation() {
    const std::lock_guard guard(sink_lock);
    Error_Fct_Hook = nullptr;
    state = {};
}

int My_Error_Fct(Window_Handle owner, Level level, const std::string& text) {
    level = Level_Kind(level);
    const std::string clean = Message_Clean(text);
    if (level == Level::Question) {
        // A box belongs to the display's thread; a question from elsewhere has no one to answer it.
        if (std::this_thread::get_id() != state.display_thread) return 0;
        return Message_Box_Ask(owner, Prog_Name, clean) ? 1 : 0;
    }
    const Level_Row* row = Row_Of(level);
    if (!row) return 1;

    const std::lock_guard guard(sink_lock);
    const bool on_display_thread = std::this_thread::get_id() == state.display_thread;
    Trace(*row, Trace_Depth(level), clean);
    Audit(*row, clean);
    if (level == Level::Error_Log) Log_Error(clean);
    if (!state.display) return 1;
    if (!on_display_thread && level != Level::Thread) {
        Queue_Waiting(*state.display, level, text);
    } else {
        Show(*state.display, level, text);
    }
    return 1;
}

std::vector<std::string> Thread_Lines_Take() {
    const std::lock_guard guard(sink_lock);
    return std::exchange(state.thread_lines, {});
}

void Sink_Show_Waiting() {
    std::vector<Waiting_Message> waiting;
    {
        const std::lock_guard guard(sink_lock);
        if (!state.display || std::this_thread::get_id() != state.display_thread) return;
        waiting = std::exchange(state.waiting, {});
    }
    // Unlocked, since showing one may bring messages of its own.
    for (const auto& [level, text] : waiting) Show(*state.display, level, text);
}

std::string Trace_File_Path() { return Log_Path(Trace_File); }

}  // namespace pelm
