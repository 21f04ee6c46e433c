#pragma once

#include "codecs/stream_header.h"

namespace pelm {

/// The JPEG-2000 halves of `Stream_Describe`, on big-endian bytes that have the signature.
Stream_Header JPEG_2000_Describe_Code_Stream(const Bytes& stream, Level dump_level);
Stream_Header JPEG_2000_Describe_File(const Bytes& file, Level dump_level);

}  // namespace pelm
