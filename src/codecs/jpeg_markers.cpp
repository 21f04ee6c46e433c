#include "codecs/jpeg_markers.h"

#include <algorithm>
#include <cstring>

#include "foundation/format.h"

namespace pelm {
namespace {

using enum JPEG_Marker;

constexpr std::pair<JPEG_Marker, const char*> Marker_Names[] = {
    {DHT, "DHT"}, {DAC, "DAC"}, {SOI, "SOI"}, {SOS, "SOS"}, {DQT, "DQT"},     {DNL, "DNL"},
    {DRI, "DRI"}, {DHP, "DHP"}, {LSE, "LSE"}, {COM, "COM"}, {SOF55, "SOF55"},
};

bool Stands_Alone(JPEG_Marker marker) { return marker == TEM || (marker >= RST0 && marker <= SOI); }

}  // namespace

bool Is_Frame_Marker(JPEG_Marker marker) {
    return marker == SOF55 || (marker >= SOF0 && marker <= SOF15 && marker != DHT && marker != JPG && marker != DAC);
}

std::string JPEG_Marker_Name(JPEG_Marker marker) {
    for (const auto& [code, name] : Marker_Names) {
        if (code == marker) return name;
    }
    if (Is_Frame_Marker(marker)) return String_Format("SOF%d", To_Number(marker) - To_Number(SOF0));
    if (marker >= APP0 && marker <= APP15) return String_Format("APP%d", To_Number(marker) - To_Number(APP0));
    return String_Format("FF%02X", To_Number(marker));
}

std::optional<JPEG_Segment> JPEG_Segments::Next() {
    for (; stream_.has(position_, 2); ++position_) {
        const uint8_t code = stream_.u8(position_ + 1);
        if (stream_.u8(position_) != JPEG_Marker_Prefix || code == JPEG_Marker_Prefix || code == 0) continue;

        JPEG_Segment segment{static_cast<JPEG_Marker>(code), position_};
        if (segment.marker == EOI) return std::nullopt;
        position_ += 2;
        if (Stands_Alone(segment.marker)) return segment;

        const int64_t length = stream_.has(position_, 2) ? stream_.u16(position_) : 0;
        if (length < 2 || !stream_.has(position_, length)) return std::nullopt;
        segment.body = stream_.sub(position_ + 2, length - 2);
        position_ += length;
        return segment;
    }
    return std::nullopt;
}

size_t JPEG_Segments::Take_Coded_Data(std::span<uint8_t> target) {
    const std::string_view data = stream_.chars();
    auto at = static_cast<size_t>(position_);
    size_t size = 0;
    while (at < data.size()) {
        const size_t prefix = std::min(data.find(static_cast<char>(JPEG_Marker_Prefix), at), data.size());
        const bool stuffed = prefix + 1 < data.size() && data[prefix + 1] == 0;
        const size_t count = prefix - at + stuffed;
        std::memcpy(target.data() + size, data.data() + at, count);
        size += count;
        at = stuffed ? prefix + 2 : prefix;
        if (!stuffed) break;
    }
    position_ = static_cast<int64_t>(at);
    return size;
}

std::optional<JPEG_Frame> JPEG_Frame_Parse(const JPEG_Segment& segment) {
    Byte_Cursor cursor = segment.body.cursor();
    JPEG_Frame frame{segment.marker, cursor.u8(), cursor.u16(), cursor.u16()};
    frame.components.resize(cursor.u8());
    for (JPEG_Frame::Component& component : frame.components) {
        const int id = cursor.u8();
        const int factors = cursor.u8();
        component = {id, factors >> 4, factors & 15, cursor.u8()};
        if (component.across < 1 || component.across > 4 || component.down < 1 || component.down > 4) {
            return std::nullopt;
        }
    }
    const bool has_image = frame.rows > 0 && frame.columns > 0 && !frame.components.empty();
    if (cursor.overrun() || !has_image || frame.precision < 2 || frame.precision > 16) return std::nullopt;
    return frame;
}

std::optional<JPEG_Scan> JPEG_Scan_Parse(const JPEG_Segment& segment, const JPEG_Frame& frame) {
    Byte_Cursor cursor = segment.body.cursor();
    JPEG_Scan scan{};
    scan.components.resize(cursor.u8());

    // Components come in the frame's order, which also tells apart those that a writer gave the same number.
    size_t index = 0;
    for (JPEG_Scan::Component& component : scan.components) {
        const int id = cursor.u8();
        const int tables = cursor.u8();
        while (frame.components.size() > 1 && index < frame.components.size() && frame.components[index].id != id) {
            ++index;
        }
        if (index == frame.components.size()) return std::nullopt;
        component = {index++, tables >> 4, tables & 15};
    }
    scan.selection = cursor.u8();
    cursor.skip(1);
    scan.point_transform = cursor.u8() & 15;
    if (cursor.overrun() || scan.components.empty()) return std::nullopt;
    return scan;
}

void Dump_Segment(Level dump_level, const std::string& name, int64_t at, int64_t size) {
    if (dump_level == Level::None) return;
    Error_Fct(Main_Window, dump_level,
              "    %-5s at " MARK_BLUE "%lld" MARK_BLACK ", " MARK_BLUE "%lld" MARK_BLACK " bytes", name.c_str(),
              static_cast<long long>(at), static_cast<long long>(size));
}

}  // namespace pelm
