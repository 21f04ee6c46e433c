#pragma once

#include <optional>
#include <string>

#include "foundation/bytes.h"
#include "platform/window_handle.h"

namespace pelm {

/// For an embedding program that keeps companion files elsewhere: these replace the two functions below.
extern std::optional<Bytes> (*Get_File_Hook)(Window_Handle context, const std::string& path);
extern void (*Free_File_Hook)(Bytes& content);

/// The content of a companion file, found without regard to case if need be. A NUL follows it in memory.
/// Nothing, silently, when there is no such file; nothing after a warning when it cannot be read.
std::optional<Bytes> Conv_Get_File(Window_Handle context, const std::string& path);

/// Lets go of such content. It would free itself, but `Free_File_Hook` would not be told.
void Conv_Free_File(Bytes& content);

}  // namespace pelm
