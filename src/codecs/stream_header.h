#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codecs/frame.h"
#include "foundation/message.h"

namespace pelm {

/// The decoder that a stream needs. Records keep it as their storage kind.
enum class JPEG_Decoder_Code : uint8_t {
    None = 0,
    Lossless = 129,
    DCT = 130,
    JPEG_LS = 131,
    JPEG_2000 = 132,
    Arithmetic = 133,
    Platform = 134,  ///< the platform's picture decoding, for CMYK
};

enum class Stream_Kind { Unknown, JPEG, JPEG_2000_Code_Stream, JPEG_2000_File };

/// What the three components of a stream mean.
enum class Stream_Colour { Unknown, RGB, YBR };

/// What the markers and boxes of a JPEG, JPEG-LS or JPEG-2000 stream say about its image.
struct Stream_Header {
    JPEG_Decoder_Code decoder = JPEG_Decoder_Code::None;
    std::string problem;  ///< for the user, when there is no decoder
    Frame_Layout layout;
    std::optional<Frame_Layout> indices;  ///< what is coded, when `layout` is the result of a palette
    Stream_Colour colour = Stream_Colour::Unknown;
    bool undoes_colour_transform = false;  ///< the decoder gives RGB, whatever anyone says of the components
    bool subsampled_colour = false;        ///< fewer samples of the second component than of the first, so not RGB
    bool lossy = false;
    std::string comment;  ///< the first one

    /// Sets the bits stored, and the bits allocated that hold them.
    void Set_Precision(int bits);
    void Refuse(std::string reason);
};

/// By the signature.
Stream_Kind Stream_Kind_Of(const Bytes& stream);

/// Reads up to the coded data and lists what it passes at `dump_level`. It reports nothing, and trips no watch.
Stream_Header Stream_Describe(const Bytes& stream, Level dump_level = Level::None);

}  // namespace pelm
