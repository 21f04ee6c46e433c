#pragma once

#include <optional>
#include <source_location>

#include "image/reader.h"

namespace pelm {

/// The first `size` bytes of the input. `ima_offset` is set to what follows them.
inline std::optional<Bytes> Read_Fixed_Header(Window_Handle context, Image_Header& ima, int size, Byte_Order order,
                                              std::source_location where = std::source_location::current()) {
    auto input = Image_Open(context, ima, where);
    auto header = input ? input->Read(size, order, where) : std::nullopt;
    if (header) ima.ima_offset = size;
    return header;
}

}  // namespace pelm
