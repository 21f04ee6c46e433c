#pragma once

#include <optional>

#include "codecs/stream_header.h"
#include "image/format_entry.h"
#include "image/image_header.h"

// JPEG, JPEG-LS and JPEG-2000 streams as image records.

namespace pelm {

constexpr Storage_Kind To_Storage_Kind(JPEG_Decoder_Code code) { return static_cast<Storage_Kind>(code); }

/// Fills the record's size, samples, bits and sign from the stream's header; also the image comment if it has none,
/// the lossy flag, and the compression ratio of a record with that flag. The markers are listed at `Header_Dump_Level`.
/// `None`, without a message, for a stream that no decoder takes.
JPEG_Decoder_Code JPEG_Analyse_Header(const Bytes& stream, Image_Header& ima);

/// The pixels of a lossless JPEG stream, in bytes up to 8 bits and in words above; otherwise a message.
std::optional<Buffer> JPEG_Lossless_Image(const Bytes& stream);

[[nodiscard]] bool JPEG_Read_Header(Window_Handle context, Image_Header& ima);

/// Decodes the stream that starts at `ima_offset`. A signed stream makes the record signed.
[[nodiscard]] bool JPEG_Read_Image(Window_Handle context, Image_Header& ima);

/// ATL files are recognised, but their layout is not known: the header reader says so and always fails.
[[nodiscard]] bool ATL_Image_Read_Header(Window_Handle context, Header_List& list);
[[nodiscard]] bool ATL_Image_Read_Image(Window_Handle context, Image_Header& ima);

/// Its format entry: table rows and signatures.
extern const Format_Entry ATL_Format;

/// Its format entry: table rows and signatures.
extern const Format_Entry JPEG_Format;

}  // namespace pelm
