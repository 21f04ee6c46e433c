#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/byte_order.h"

namespace pelm {

/// How the pixel data of a DICOM file is compressed. The JPEG codes are named after the processes of ITU-T T.81.
enum class NEMA_Compression_Code : uint8_t {
    None = 0,
    RLE = 1,
    JPEG_1,
    JPEG_2_4,
    JPEG_3_5,
    JPEG_6_8,
    JPEG_7_9,
    JPEG_10_12,
    JPEG_11_13,
    JPEG_14,
    JPEG_15,
    JPEG_16_18,
    JPEG_17_19,
    JPEG_20_22,
    JPEG_21_23,
    JPEG_24_26,
    JPEG_25_27,
    JPEG_28,
    JPEG_29,
    JPEG_14_First_Order,
    JPEG_LS_Lossless = 24,
    JPEG_LS_Near_Lossless = 25,
    JPEG_2000 = 26,
    ACR_NEMA = 27,  ///< compression code "10"
};

/// Added to the code in a storage kind when the pixel offset comes from the pixel-data element.
inline constexpr uint8_t Offset_From_Pixel_Data = 0x80;

struct Transfer_Syntax {
    std::string_view uid;
    std::string_view name;
    NEMA_Compression_Code compression = NEMA_Compression_Code::None;
    bool lossy = false;  ///< the pixels may differ from those that were compressed
    bool explicit_VR = true;
    Byte_Order order = Byte_Order::Little;
    bool deflated = false;  ///< all that follows the file meta information is one deflate stream
};

/// The syntax of a UID, padding aside; null for one that is not known.
const Transfer_Syntax* Transfer_Syntax_Find(std::string_view uid);

/// The name of a syntax that is known but not read here, such as video; empty for any other.
std::string_view Transfer_Syntax_Unread_Name(std::string_view uid);

}  // namespace pelm
