// The main header of a JPEG-2000 code stream and the boxes of a JP2 file (ITU-T T.800 annexes A and I).

#include "codecs/jpeg_2000_header.h"

#include <algorithm>

#include "codecs/jpeg_markers.h"
#include "foundation/format.h"

namespace pelm {
namespace {

enum class Marker : uint16_t { SIZ = 0xFF51, COD = 0xFF52, COM = 0xFF64, SOT = 0xFF90 };

constexpr std::pair<uint16_t, const char*> Marker_Names[] = {
    {0xFF50, "CAP"}, {0xFF51, "SIZ"}, {0xFF52, "COD"}, {0xFF53, "COC"}, {0xFF55, "TLM"},
    {0xFF57, "PLM"}, {0xFF5C, "QCD"}, {0xFF5D, "QCC"}, {0xFF5E, "RGN"}, {0xFF5F, "POC"},
    {0xFF60, "PPM"}, {0xFF63, "CRG"}, {0xFF64, "COM"}, {0xFF90, "SOT"},
};

constexpr const char* No_Header = "Damaged JPEG-2000 data: no valid main header";
constexpr int Most_Components = 4;
constexpr int Most_Bits = 31;
constexpr int64_t Smallest_Tile = 14;  // its SOT segment and SOD marker
constexpr uint8_t Signed_Depth = 0x80;

std::string Marker_Name(uint16_t marker) {
    for (const auto& [code, name] : Marker_Names) {
        if (code == marker) return name;
    }
    return String_Format("%04X", marker);
}

int Depth_Bits(uint8_t depth) { return (depth & ~Signed_Depth) + 1; }

/// Grey with opacity is shown as grey.
uint16_t Shown_Samples(int components) { return static_cast<uint16_t>(components == 2 ? 1 : components); }

void Read_Size(const Bytes& body, int64_t stream_size, Stream_Header& header) {
    constexpr int64_t Components_At = 36;
    const int components = body.u16(Components_At - 2);
    if (components == 0 || !body.has(Components_At, 3 * components)) return header.Refuse(No_Header);

    // The width and the height, each with its image offset, tile size and tile offset 8, 16 and 24 bytes on.
    int64_t extent[2] = {};
    int64_t tiles = 1;
    for (const int axis : {0, 1}) {
        const auto field = [&](int index) { return int64_t{body.u32(2 + 4 * axis + 8 * index)}; };
        extent[axis] = field(0) - field(1);
        if (extent[axis] <= 0 || field(2) == 0 || field(3) > field(1)) return header.Refuse(No_Header);
        if (extent[axis] > UINT16_MAX) return header.Refuse("The JPEG-2000 image is too large");
        tiles *= std::min<int64_t>((field(0) - field(3) + field(2) - 1) / field(2), UINT16_MAX);
    }
    if (tiles > stream_size / Smallest_Tile) return header.Refuse("Damaged JPEG-2000 data: more tiles than data");

    header.layout = {static_cast<uint16_t>(extent[0]), static_cast<uint16_t>(extent[1]), Shown_Samples(components)};
    header.layout.is_signed = body.u8(Components_At) & Signed_Depth;
    const int bits = Depth_Bits(body.u8(Components_At));
    if (components > Most_Components || bits > Most_Bits) {
        return header.Refuse(String_Format("JPEG-2000 of %d components of %d bits is not supported", components, bits));
    }
    for (int i = 1; i < header.layout.samples; ++i) {
        if (body.u8(Components_At + 3 * i) != body.u8(Components_At)) {
            return header.Refuse("JPEG-2000 with components of different depths is not supported");
        }
    }
    const auto sample_area = [&](int i) {
        return body.u8(Components_At + 3 * i + 1) * body.u8(Components_At + 3 * i + 2);
    };
    header.subsampled_colour = components == 3 && sample_area(1) > sample_area(0);
    header.Set_Precision(bits);
    header.decoder = JPEG_Decoder_Code::JPEG_2000;
}

void Read_Coding_Style(const Bytes& body, Stream_Header& header) {
    constexpr int64_t Colour_Transform_At = 4;
    constexpr int64_t Wavelet_At = 9;
    constexpr uint8_t Irreversible = 0;
    header.undoes_colour_transform = body.u8(Colour_Transform_At) != 0;
    header.lossy = body.u8(Wavelet_At) == Irreversible;
}

/// Calls `visit` with the type and content of each box of one level, until it returns false.
template <class Visit>
void For_Each_Box(const Bytes& boxes, Level dump_level, Visit visit) {
    for (int64_t at = 0; boxes.has(at, 8);) {
        constexpr int64_t To_The_End = 0;
        constexpr int64_t Long_Length = 1;
        int64_t length = boxes.u32(at);
        const int64_t head = length == Long_Length ? 16 : 8;
        if (length == Long_Length) {
            length = boxes.i64(at + 8);
        } else if (length == To_The_End) {
            length = boxes.size() - at;
        }
        length = std::min(length, boxes.size() - at);  // the decoder says more about a file that was cut
        if (length < head) return;

        const std::string type = boxes.text(at + 4, 4);
        Dump_Segment(dump_level, type, at, length - head);
        if (!visit(type, boxes.sub(at + head, length - head))) return;
        at += length;
    }
}

void Read_Header_Boxes(const Bytes& boxes, Level dump_level, Stream_Header& header) {
    constexpr uint8_t Enumerated = 1;
    constexpr uint32_t sYCC = 18;
    For_Each_Box(boxes, dump_level, [&](const std::string& type, const Bytes& box) {
        if (type == "colr" && box.has(0, 7) && box.u8(0) == Enumerated && box.u32(3) == sYCC) {
            header.colour = Stream_Colour::YBR;
        } else if (type == "pclr" && box.has(0, 4) && !header.indices) {
            const int channels = box.u8(2);
            const int bits = Depth_Bits(box.u8(3));
            if (channels == 0 || channels > Most_Components || bits > Most_Bits) {
                header.Refuse("Damaged JPEG-2000 data: bad palette");
                return false;
            }
            if (channels > 2) header.indices = header.layout;
            header.layout.samples = Shown_Samples(channels);
            header.layout.is_signed = box.u8(3) & Signed_Depth;
            header.Set_Precision(bits);
        }
        return true;
    });
}

}  // namespace

Stream_Header JPEG_2000_Describe_Code_Stream(const Bytes& stream, Level dump_level) {
    Stream_Header header;
    for (int64_t at = 2; stream.has(at, 4);) {
        const int64_t length = stream.u16(at + 2);
        if (length < 2 || !stream.has(at + 2, length)) break;
        const Bytes body = stream.sub(at + 4, length - 2);
        Dump_Segment(dump_level, Marker_Name(stream.u16(at)), at, body.size());
        switch (static_cast<Marker>(stream.u16(at))) {
            case Marker::SIZ:
                Read_Size(body, stream.size(), header);
                if (header.decoder == JPEG_Decoder_Code::None) return header;
                break;
            case Marker::COD: Read_Coding_Style(body, header); break;
            case Marker::COM:
                if (header.comment.empty() && body.has(0, 2) && body.u16(0) != 0) {  // 0 is binary
                    header.comment = body.text(2, body.size() - 2);
                }
                break;
            case Marker::SOT: return header;
        }
        at += 2 + length;
    }
    header.Refuse(No_Header);
    return header;
}

Stream_Header JPEG_2000_Describe_File(const Bytes& file, Level dump_level) {
    Bytes header_boxes;
    Bytes code_stream;
    For_Each_Box(file, dump_level, [&](const std::string& type, const Bytes& box) {
        if (type == "jp2h") header_boxes = box;
        if (type == "jp2c") code_stream = box;
        return type != "jp2c";
    });

    Stream_Header header;
    if (Stream_Kind_Of(code_stream) != Stream_Kind::JPEG_2000_Code_Stream) {
        header.Refuse("Damaged JPEG-2000 data: no code stream");
        return header;
    }
    header = JPEG_2000_Describe_Code_Stream(code_stream, dump_level);
    Read_Header_Boxes(header_boxes, dump_level, header);
    return header;
}

}  // namespace pelm
