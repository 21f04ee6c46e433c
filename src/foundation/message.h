#pragma once

#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/thread_scope.h"
#include "platform/window_handle.h"

// Style bytes that the console draws and the log files drop. They are macros so that a message stays one literal,
// which the compiler can check: "value " MARK_BLUE "%d".
#define MARK_BLUE "\x01"
#define MARK_BLACK "\x02"
#define MARK_WHITE "\x03"
#define MARK_RED "\x04"
#define MARK_YELLOW "\x05"
#define MARK_GREEN "\x06"
#define MARK_NORMAL "\xF0"
#define MARK_BOLD "\xF1"
#define MARK_OBLIQUE "\xF2"

#define ERROR_HEADING MARK_BOLD MARK_RED "ERROR:" MARK_BLACK
#define WARNING_HEADING MARK_BOLD MARK_YELLOW "WARNING:" MARK_BLACK

namespace pelm {

/// The same style bytes, for code that reads a message.
enum class Message_Markup : uint8_t { Blue = 1, Black, White, Red, Yellow, Green, Normal = 0xF0, Bold, Oblique };

enum class Message_Level : int {
    None = 0,
    Error = 1,
    Warning = 2,
    Question = 3,
    Report = 4,
    Audit = 5,
    Thread = 6,
    Error_Log = 7,
    Overwrite = 8,  ///< replaces the console's last line
    Trace_0 = 10,   ///< passes the trace filter and shows nowhere
    Trace_1,
    Trace_2,
    Trace_3,
    Trace_4,
    Trace_5,
    Trace_6,
    Trace_7,
    Trace_8,
    Trace_9,
};
using Level = Message_Level;

/// Levels that always show a box with the caller's caption, sink or no sink.
enum class Box_Level : int { Information = 0x81, Warning = 0x82, Error = 0x83 };

/// Only the low byte of a level chooses what happens; a sink may use the rest.
constexpr Level Level_Kind(Level level) { return static_cast<Level>(static_cast<int>(level) & 0xFF); }

/// 1 to 9 for the trace levels, 0 or less for the others.
constexpr int Trace_Depth(Level level) {
    return static_cast<int>(Level_Kind(level)) - static_cast<int>(Level::Trace_0);
}

/// Gets each message with its markup; its result is that of `Error_Fct`.
using Message_Sink = int (*)(Window_Handle owner, Level level, const std::string& text);

extern Window_Handle Main_Window;
extern Message_Sink Error_Fct_Hook;
extern bool Error_Fct_Off;
extern int8_t Trace_Level;  ///< the deepest trace line that is kept
extern uint8_t Audit_Mode;

// How loud the libraries' problems are. Warnings and reports are silent until the program sets their levels.
extern Level Warning_Level;
extern Level Error_Level;
extern Level Report_Level;

extern std::string Scratch_Dir;
extern std::string Trace_File;
extern std::string Audit_Dir;
extern std::string Audit_File;

/// Gives a message to the sink or, without one, to standard output, a box and the log files.
/// The result is the answer to a question (1 is Yes), 0 while messages are off, and otherwise 1.
[[gnu::format(printf, 3, 4)]] int Error_Fct(Window_Handle owner, Level level, const char* format, ...);
[[gnu::format(printf, 4, 5)]] int Error_Fct(Window_Handle owner, Box_Level level, const char* caption,
                                            const char* format, ...);

/// A message that a `Message_Capture` kept back: filtered and formatted, but neither counted nor shown yet.
struct Held_Message {
    Window_Handle owner;
    Level level;
    std::string text;
};

/// While it lives (a `Thread_Scope`), the messages sent on its thread go into `held` instead of on their way, so that
/// work done on another thread can be reported later, in order, on the thread that shows messages. A question held
/// this way counts as Yes; boxes are shown at once, so work that may run elsewhere sends none.
class Message_Capture {
public:
    explicit Message_Capture(std::vector<Held_Message>& held) : held_(held) {}

    /// Whether a capture of this thread holds the message, whose text it then takes.
    [[nodiscard]] static bool Hold(Window_Handle owner, Level level, std::string& text);

private:
    std::vector<Held_Message>& held_;
    Thread_Scope<Message_Capture> scope_{this};
};

/// Sends held messages on as if they were sent now: through the repeat limits to the sink or the own output.
void Message_Replay(std::span<const Held_Message> held);

/// Whether a message of this level would get anywhere, for callers whose text is costly to make.
bool Message_Wanted(Level level);

/// "    ERROR: <text>" at `Error_Level`. Always false, so that a refusal reads `return Report_Error(...)`.
[[gnu::format(printf, 2, 3)]] bool Report_Error(Window_Handle context, const char* format, ...);

/// "    WARNING: <text>" at `Warning_Level`.
[[gnu::format(printf, 2, 3)]] void Report_Warning(Window_Handle context, const char* format, ...);

/// Traces "in <calling function>()".
void Trace_Entry(Window_Handle context, Level level, std::source_location where = std::source_location::current());

/// Traces "file:<source file> line:<line>", with which failure reports begin.
void Trace_Source(Window_Handle context, std::source_location where = std::source_location::current());

/// The name of the source file of `where`, without its folder.
const char* Source_File_Name(std::source_location where = std::source_location::current());

/// The text as log files get it: printable ASCII, tabs and newlines only.
std::string Message_Clean(std::string_view text);

/// The path of the audit file, from `Audit_File` and `Audit_Dir`.
std::string Audit_File_Path();

/// Appends to a log file, creating it and the scratch folder as needed. A log that cannot be written is skipped.
void Log_File_Append(const std::string& path, std::string_view text);

}  // namespace pelm
