#pragma once

#include "image/format_entry.h"

// GE Genesis files ("IMGF"), which Signa 4.x and 5.x scanners and the CT scanners of their time write.

namespace pelm {

/// The compression code of the file, as `g2.storage_kind` holds it. 0 is plain.
namespace genesis {
inline constexpr Storage_Kind Rectangular{1};
inline constexpr Storage_Kind Packed{2};      ///< a run of each row, the rest being background
inline constexpr Storage_Kind Compressed{3};  ///< differences from pixel to pixel
inline constexpr Storage_Kind Compacked{4};   ///< both
}  // namespace genesis

/// What `g2.storage` holds when the pixels are packed or compressed.
struct GE_SIGNA_5_Compression {
    int32_t pix_fill = 0;
    Bytes unpack;    ///< two words for each row: the pixels skipped at its left, and the pixels stored
    Bytes compress;  ///< no layout needs it

    int64_t unpack_size() const { return unpack.size(); }
    int64_t compress_size() const { return compress.size(); }
};

[[nodiscard]] bool GE_SIGNA_5_Read_Header(Window_Handle context, Image_Header& ima);

/// A code stream that ends early is reported, but still gives its pixels, with background for the rest.
[[nodiscard]] bool GE_SIGNA_5_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry GE_Signa_5_Format;

}  // namespace pelm
