#pragma once

#include <cstdint>
#include <optional>

#include "foundation/allocate.h"

namespace pelm {

/// Inflates a bare deflate stream, as a deflated DICOM data set is, or one with a zlib header. A stream that is
/// damaged, cut or gives more than `limit` bytes is reported. What follows its end is ignored.
std::optional<Buffer> Deflate_Decompress(Window_Handle context, const Bytes& stream, int64_t limit = Allocation_Limit);

/// The same for the first member of gzip data. Bytes that are not gzip are only noted on standard error.
std::optional<Buffer> GZIP_Decompress(const Bytes& member, int64_t limit = Allocation_Limit);

}  // namespace pelm
