#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/message.h"

// The marker segments of JPEG (ITU-T T.81 annex B) and JPEG-LS (T.87 annex C).

namespace pelm {

/// The byte after FF.
enum class JPEG_Marker : uint8_t {
    TEM = 0x01,
    SOF0 = 0xC0,  ///< baseline DCT
    SOF1 = 0xC1,  ///< sequential DCT
    SOF2 = 0xC2,  ///< progressive DCT
    SOF3 = 0xC3,  ///< lossless
    DHT = 0xC4,
    JPG = 0xC8,
    SOF9 = 0xC9,  ///< this and the next two: as SOF1 to SOF3, with arithmetic coding
    SOF10 = 0xCA,
    SOF11 = 0xCB,
    DAC = 0xCC,
    SOF15 = 0xCF,
    RST0 = 0xD0,
    SOI = 0xD8,
    EOI = 0xD9,
    SOS = 0xDA,
    DQT = 0xDB,
    DNL = 0xDC,
    DRI = 0xDD,
    DHP = 0xDE,
    APP0 = 0xE0,
    APP14 = 0xEE,
    APP15 = 0xEF,
    SOF55 = 0xF7,  ///< JPEG-LS
    LSE = 0xF8,
    COM = 0xFE,
};

inline constexpr uint8_t JPEG_Marker_Prefix = 0xFF;

bool Is_Frame_Marker(JPEG_Marker marker);
std::string JPEG_Marker_Name(JPEG_Marker marker);

struct JPEG_Segment {
    JPEG_Marker marker;
    int64_t at;
    Bytes body;  ///< big-endian, without the length; empty for a marker that stands alone
};

/// Walks from marker to marker, over whatever lies between the segments.
class JPEG_Segments {
public:
    explicit JPEG_Segments(const Bytes& stream) : stream_(stream.with_order(Byte_Order::Big)) {}

    /// Nothing at the end of the image or of the bytes, or when a segment is cut.
    std::optional<JPEG_Segment> Next();

    /// Copies the entropy-coded data up to the next marker, without its stuffed zeros, and gives its size.
    /// `target` must be as large as the stream.
    size_t Take_Coded_Data(std::span<uint8_t> target);

private:
    Bytes stream_;
    int64_t position_ = 0;
};

struct JPEG_Frame {
    struct Component {
        int id;
        int across;  ///< sampling factors, 1 to 4
        int down;
        int quantizer;
    };

    JPEG_Marker process;
    int precision;
    uint16_t rows;
    uint16_t columns;
    std::vector<Component> components;
};

struct JPEG_Scan {
    struct Component {
        size_t index;  ///< in the frame
        int DC_table;
        int AC_table;
    };

    std::vector<Component> components;
    int selection;  ///< the predictor of a lossless scan; the allowed error in JPEG-LS
    int point_transform;
};

/// Nothing unless the sizes, precision and sampling factors are in range and the scan's components are the frame's.
std::optional<JPEG_Frame> JPEG_Frame_Parse(const JPEG_Segment& segment);
std::optional<JPEG_Scan> JPEG_Scan_Parse(const JPEG_Segment& segment, const JPEG_Frame& frame);

/// One line of the listing of a stream's segments or boxes.
void Dump_Segment(Level dump_level, const std::string& name, int64_t at, int64_t size);

}  // namespace pelm
