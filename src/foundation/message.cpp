#include "foundation/message.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "foundation/format.h"
#include "foundation/repeat_limit.h"
#include "platform/file.h"
#include "platform/folders.h"
#include "platform/font.h"
#include "platform/message_box.h"

namespace pelm {

Window_Handle Main_Window = nullptr;
Message_Sink Error_Fct_Hook = nullptr;
bool Error_Fct_Off = false;
int8_t Trace_Level = 0;
uint8_t Audit_Mode = 0;
Level Warning_Level = Level::None;
Level Error_Level = Level::Warning;
Level Report_Level = Level::None;
std::string Scratch_Dir = Scratch_Folder();
std::string Trace_File = "trace.dat";
std::string Audit_Dir = Scratch_Folder();
std::string Audit_File = "audit.dat";

namespace {

constexpr size_t Longest_Message = 10239;
constexpr int First_Box_Level = 0x80;

/// The font marks; the colour marks are control bytes.
bool Is_Style_Byte(uint8_t byte) {
    return byte >= static_cast<uint8_t>(Message_Markup::Normal) &&
           byte <= static_cast<uint8_t>(Message_Markup::Oblique);
}

/// What a message of this level prints and files in the absence of a sink.
std::string Own_Lines(Level level, const std::string& text, const char* ending) {
    const auto line = [&](const std::string& word) { return word + text + ending; };
    switch (level) {
        case Level::Error: return line("ERROR:   ");
        case Level::Warning: return line("WARNING: ");
        case Level::Report:
        case Level::Thread: return line("REPORT:  ");
        case Level::Audit: return line("AUDIT:   ");
        case Level::Error_Log: return line("ERROR LOG:   ") + line("REPORT:  ");
        default: break;
    }
    if (level < Level::Trace_1 || level > Level::Trace_9) return {};
    return line("TRACE:   " + std::string(4 * static_cast<size_t>(Trace_Depth(level) - 1), ' '));
}

int Own_Output(Window_Handle owner, Level level, const std::string& text) {
    if (Trace_Level != 0) Log_File_Append(Scratch_Dir + Trace_File, Own_Lines(level, text, "\n"));
    if (Audit_Mode != 0) Log_File_Append(Audit_File_Path(), level == Level::Audit ? text + '\n' : "");

    if (level == Level::Question) return Message_Box_Ask(owner, "Question", text) ? 1 : 0;
    if (level == Level::Error) {
        Message_Box_Show(owner, Box_Icon::Error, {}, text);
    } else {
        std::fputs(Own_Lines(level, text, " \n").c_str(), stdout);
    }
    return 1;
}

/// The steps after formatting, which keep state and reach the program, so they run on the thread that shows messages.
int Deliver(Window_Handle owner, Level level, const std::string& text) {
    if (Repeat_Limit::Withholds(level, text)) return 1;
    return Error_Fct_Hook ? Error_Fct_Hook(owner, level, text)
                          : Own_Output(owner, Level_Kind(level), Message_Clean(text));
}

[[gnu::format(printf, 4, 0)]] int Send(Window_Handle owner, Level level, const char* heading, const char* format,
                                       va_list arguments) {
    if (!Message_Wanted(level)) return Error_Fct_Off ? 0 : 1;

    // Failure reports name the reason after their first lines, so a message must leave it alone.
    const int reason = errno;
    std::string text = heading + String_Format_List(format, arguments);
    if (text.size() > Longest_Message) text.resize(Longest_Message);
    if (Message_Capture::Hold(owner, level, text)) {
        errno = reason;
        return 1;
    }
    const int result = Deliver(owner, level, text);
    errno = reason;
    return result;
}

/// "bool pelm::{anonymous}::Read(pelm::Input&)" gives "Read".
std::string_view Bare_Function_Name(std::string_view signature) {
    constexpr std::string_view Anonymous = "(anonymous namespace)";
    if (const size_t at = signature.find(Anonymous); at != std::string_view::npos && at == signature.find('(')) {
        signature.remove_prefix(at + Anonymous.size());
    }
    signature = signature.substr(0, signature.find('('));
    return signature.substr(signature.find_last_of(": *&") + 1);
}

}  // namespace

bool Message_Capture::Hold(Window_Handle owner, Level level, std::string& text) {
    Message_Capture* capture = Thread_Scope<Message_Capture>::Innermost();
    if (capture) capture->held_.push_back({owner, level, std::move(text)});
    return capture != nullptr;
}

void Message_Replay(std::span<const Held_Message> held) {
    const int reason = errno;
    for (const Held_Message& message : held) Deliver(message.owner, message.level, message.text);
    errno = reason;
}

bool Message_Wanted(Level level) {
    if (Error_Fct_Off || level == Level::None) return false;
    if (static_cast<int>(Level_Kind(level)) >= First_Box_Level) return false;
    return Trace_Depth(level) <= 0 || Trace_Depth(level) <= Trace_Level;
}

int Error_Fct(Window_Handle owner, Level level, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int result = Send(owner, level, "", format, arguments);
    va_end(arguments);
    return result;
}

int Error_Fct(Window_Handle owner, Box_Level level, const char* caption, const char* format, ...) {
    if (Error_Fct_Off) return 0;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = String_Format_List(format, arguments).substr(0, Longest_Message);
    va_end(arguments);

    switch (level) {
        case Box_Level::Information: Message_Box_Show(owner, Box_Icon::Information, caption, text); break;
        case Box_Level::Warning: Message_Box_Show(owner, Box_Icon::Warning, caption, text); break;
        case Box_Level::Error: Message_Box_Show(owner, Box_Icon::Error, caption, text); break;
    }
    return 1;
}

bool Report_Error(Window_Handle context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Send(context, Error_Level, "    " ERROR_HEADING " ", format, arguments);
    va_end(arguments);
    return false;
}

void Report_Warning(Window_Handle context, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    Send(context, Warning_Level, "    " WARNING_HEADING " ", format, arguments);
    va_end(arguments);
}

void Trace_Entry(Window_Handle context, Level level, std::source_location where) {
    if (!Message_Wanted(level)) return;
    Error_Fct(context, level, "in %s()", std::string(Bare_Function_Name(where.function_name())).c_str());
}

void Trace_Source(Window_Handle context, std::source_location where) {
    Error_Fct(context, Level::Trace_1, "file:%s line:%d", Source_File_Name(where), static_cast<int>(where.line()));
}

const char* Source_File_Name(std::source_location where) {
    return where.file_name() + (std::string_view(where.file_name()).rfind('/') + 1);
}

std::string Message_Clean(std::string_view text) {
    // UTF-8 stays, and other bytes from 0xA0 up are Latin-1, as the console draws them; style bytes and controls go.
    std::string clean;
    clean.reserve(text.size());
    while (!text.empty()) {
        const size_t size = Character_Size(text);
        const auto byte = static_cast<uint8_t>(text.front());
        if (size > 1) {
            clean += text.substr(0, size);
        } else if ((byte >= ' ' && byte <= '~') || byte == '\t' || byte == '\n') {
            clean += text.front();
        } else if (byte >= 0xA0 && !Is_Style_Byte(byte)) {
            clean += static_cast<char>(0xC0 | byte >> 6);
            clean += static_cast<char>(0x80 | (byte & 0x3F));
        }
        text.remove_prefix(size);
    }
    return clean;
}

std::string Audit_File_Path() {
    return Audit_File.find('/') == std::string::npos ? Audit_Dir + Audit_File : Audit_File;
}

void Log_File_Append(const std::string& path, std::string_view text) {
    auto file = File::Open(path, File::Mode::Append);
    if (!file && path.starts_with(Scratch_Folder()) && Scratch_Folder_Make()) {
        file = File::Open(path, File::Mode::Append);
    }
    if (file) static_cast<void>(file->Write(text));
}

}  // namespace pelm
