#pragma once

#include <string>

#include "foundation/bytes.h"
#include "image/format_code.h"
#include "platform/window_handle.h"

namespace pelm {

/// Whether a warning about a format that is still in development has been given; a run gives only one.
extern bool Development_Warning_Given;

/// The format of a file, from its name and content: `Unknown` when nothing matches, and `None`, after a message,
/// when it cannot be opened or read.
Format_Code Pelm_Image_Format_Get(Window_Handle context, const std::string& path);

/// The format of a file's content alone.
Format_Code Pelm_Image_Format_Get(Window_Handle context, const Bytes& memory);

}  // namespace pelm
