#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_handle.h"

namespace pelm {

/// Lets the user choose any number of existing files and gives their paths; none when the dialog is cancelled.
/// Without a `folder` it starts where it was left.
std::vector<std::string> Open_Dialog_Show(Window_Handle owner, std::string_view title, const std::string& folder = {});

}  // namespace pelm
