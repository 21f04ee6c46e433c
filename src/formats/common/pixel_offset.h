#pragma once

#include <cinttypes>

#include "foundation/message.h"

namespace pelm {

/// Refuses an offset from the file that would show part of the header as pixels.
[[nodiscard]] inline bool Require_Pixels_Behind(Window_Handle context, int64_t offset, int64_t header_size) {
    return offset >= header_size ||
           Report_Error(context,
                        "Invalid image offset (" MARK_BLUE "%" PRId64 MARK_BLACK "), it is not behind the header",
                        offset);
}

}  // namespace pelm
