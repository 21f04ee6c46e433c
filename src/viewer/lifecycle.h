#pragma once

#include "platform/window_handle.h"

// The steps of start-up and shut-down that need no window, in their order.

namespace pelm {

/// The program's name and version, and the libraries' settings.
void Viewer_Set_Identity();

/// With tracing on, starts a new trace file with a banner.
void Viewer_Start_Trace(Window_Handle context);

/// Finds the installation and per-user folders, and takes the rules and module tables from them.
void Viewer_Read_Configuration(Window_Handle context);

void Viewer_Shut_Down();

}  // namespace pelm
