#pragma once

#include "image/format_entry.h"

// Philips CT and Hitachi MR images that begin with a 1024-byte "HDL1" header.

namespace pelm {

[[nodiscard]] bool Philips_HDL1_Read_Header(Window_Handle context, Image_Header& ima);

/// The COMPACK, PACK and pilot layouts. A pilot gives the record its own fixed size.
[[nodiscard]] bool Philips_HDL1_Read_Image(Window_Handle context, Image_Header& ima);

struct HDL1_Size {
    uint16_t x;
    uint16_t y;
};

/// A pilot (scout view) has a fixed size, whatever matrix its header states.
struct HDL1_Pilot {
    Storage_Kind kind;
    const char* name;
    HDL1_Size size;
};

/// Null for a storage kind that is no pilot.
const HDL1_Pilot* Philips_HDL1_Find_Pilot(Storage_Kind kind);

/// Its format entry: table rows and signatures.
extern const Format_Entry Philips_HDL1_Format;

}  // namespace pelm
