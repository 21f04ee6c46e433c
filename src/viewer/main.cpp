#include <cstdio>
#include <string>
#include <vector>

#include "foundation/error_text.h"
#include "foundation/program.h"
#include "platform/application.h"
#include "viewer/command_line.h"
#include "viewer/lifecycle.h"
#include "viewer/windows/control_window.h"
#include "viewer/windows/disclaimer.h"

namespace pelm {
namespace {

constexpr int Exit_No_Display = 1;
constexpr int Exit_Usage = 2;

/// The exit code of the message loop; nothing when it was never entered.
std::optional<int> Run_Windows(Application& application, const std::vector<std::string>& files) {
    Control_Window control;
    if (!control.Exists()) {
        const std::string reason = Error_Text_Windows();
        Error_Fct(nullptr, Level::Error_Log, "file:%s line:%d", Source_File_Name(), __LINE__);
        Error_Fct(nullptr, Level::Error_Log, "in CreateWindow()");
        Error_Fct(nullptr, Level::Error_Log, "%s", reason.c_str());
        return std::nullopt;
    }
    Main_Window = &control;
    const Sink_Installation sink(control);
    Viewer_Start_Trace(&control);
    Viewer_Read_Configuration(&control);

    control.Show();
    if (!Disclaimer_Accepted(&control)) return std::nullopt;
    control.Show_Message(MARK_BOLD + Prog_Name + ' ' + Prog_Version +
                         MARK_NORMAL ": for viewing only, not for diagnosis.");
    control.Show_Message("Open image files, or drop them on this window.");
    control.Show_Message("");

    control.Open_Files(files);
    const int exit_code = application.Run();
    control.Stop_Read();  // while its messages still have a sink
    return exit_code;
}

int Run_Viewer(const std::vector<std::string>& words) {
    Viewer_Set_Identity();
    const auto command_line = Command_Line_Parse(words);
    if (!command_line) return Exit_Usage;
    Trace_Level = command_line->trace_level;

    const auto application = Application::Start(Prog_Name);
    if (!application) {
        std::fprintf(stderr, "%s: cannot open a display. Start it from a desktop, or set DISPLAY.\n",
                     Prog_Name.c_str());
        return Exit_No_Display;
    }
    const auto exit_code = Run_Windows(*application, command_line->files);
    Main_Window = nullptr;
    if (exit_code) Viewer_Shut_Down();
    return exit_code.value_or(0);
}

}  // namespace
}  // namespace pelm

int main(int argc, char** argv) { return pelm::Run_Viewer({argv + (argc > 0 ? 1 : 0), argv + argc}); }
