#pragma once

#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "image/format_entry.h"
#include "platform/window_handle.h"

namespace pelm {

/// The format of a file, from its name and content: `Unknown` when nothing matches, and `None`, after a message,
/// when it cannot be opened or read.
Format_Code Pelm_Image_Format_Get(Window_Handle context, const std::string& path);

/// The format of a file's content alone.
Format_Code Pelm_Image_Format_Get(Window_Handle context, const Bytes& memory);

/// The signatures in the order in which detection tries them, between and after its tests of DICOM and TIFF. Some are
/// weak, so the order decides what a file is.
std::vector<Signature> Detection_Order();

}  // namespace pelm
