#include "codecs/stream_header.h"

#include "codecs/jpeg_2000_header.h"
#include "codecs/jpeg_markers.h"
#include "foundation/format.h"

namespace pelm {
namespace {

using namespace std::string_view_literals;

/// The colour that the application segments state: Adobe's holds over JFIF's.
void Read_Colour(const JPEG_Segment& segment, Stream_Header& header) {
    constexpr int64_t Transform_At = 11;
    const Bytes& body = segment.body;
    if (segment.marker == JPEG_Marker::APP14 && body.matches(0, "Adobe") && body.has(Transform_At, 1)) {
        header.colour = body.u8(Transform_At) == 0 ? Stream_Colour::RGB : Stream_Colour::YBR;
    } else if (segment.marker == JPEG_Marker::APP0 && body.matches(0, "JFIF")) {
        if (header.colour == Stream_Colour::Unknown) header.colour = Stream_Colour::YBR;
    }
}

void Choose_DCT_Decoder(const JPEG_Frame& frame, Stream_Header& header) {
    const bool arithmetic = frame.process >= JPEG_Marker::SOF9;
    if (frame.precision == 12 && (frame.process == JPEG_Marker::SOF2 || frame.process == JPEG_Marker::SOF10)) {
        return header.Refuse("12-bit progressive JPEG is not supported");
    }
    if (frame.precision == 12 && arithmetic) return header.Refuse("12-bit arithmetic-coded JPEG is not supported");
    if (frame.precision != 8 && frame.precision != 12) {
        return header.Refuse(String_Format("DCT JPEG of %d bits is not supported", frame.precision));
    }

    header.decoder = arithmetic ? JPEG_Decoder_Code::Arithmetic : JPEG_Decoder_Code::DCT;
    header.lossy = true;
    const auto& parts = frame.components;
    if (parts.size() == 3 && header.colour == Stream_Colour::Unknown) {
        const bool named_RGB = parts[0].id == 'R' && parts[1].id == 'G' && parts[2].id == 'B';
        header.colour = named_RGB ? Stream_Colour::RGB : Stream_Colour::YBR;
    }
    if (parts.size() == 3 && header.colour == Stream_Colour::YBR) {
        header.subsampled_colour = parts[1].across * parts[1].down < parts[0].across * parts[0].down;
    }
    if (parts.size() == 4 && frame.precision == 8) header.decoder = JPEG_Decoder_Code::Platform;
}

void Choose_Decoder(const JPEG_Frame& frame, const JPEG_Scan& scan, Stream_Header& header) {
    using enum JPEG_Marker;
    switch (frame.process) {
        case SOF0:
        case SOF1:
        case SOF2:
        case SOF9:
        case SOF10: Choose_DCT_Decoder(frame, header); break;
        case SOF3:
        case SOF55:
            header.decoder = frame.process == SOF3 ? JPEG_Decoder_Code::Lossless : JPEG_Decoder_Code::JPEG_LS;
            header.lossy = scan.point_transform != 0 || (frame.process == SOF55 && scan.selection != 0);
            header.colour = Stream_Colour::Unknown;  // lossless coders write a JFIF segment over RGB all the same
            break;
        case SOF11: return header.Refuse("Arithmetic-coded lossless JPEG is not supported");
        default: return header.Refuse("Hierarchical JPEG is not supported");
    }
    const int samples = header.layout.samples;
    if (samples != 1 && samples != 3 && header.decoder != JPEG_Decoder_Code::Platform) {
        header.Refuse(String_Format("JPEG of %d components is not supported", samples));
    }
}

Stream_Header Describe_JPEG(const Bytes& stream, Level dump_level) {
    Stream_Header header;
    std::optional<JPEG_Frame> frame;
    JPEG_Segments segments(stream);
    while (const auto segment = segments.Next()) {
        Dump_Segment(dump_level, JPEG_Marker_Name(segment->marker), segment->at, segment->body.size());
        Read_Colour(*segment, header);
        if (segment->marker == JPEG_Marker::COM) {
            if (header.comment.empty()) header.comment = segment->body.text(0, segment->body.size());
        } else if (segment->marker == JPEG_Marker::DHP) {
            header.Refuse("Hierarchical JPEG is not supported");
            return header;
        } else if (Is_Frame_Marker(segment->marker)) {
            if (frame) break;
            frame = JPEG_Frame_Parse(*segment);
            if (!frame) break;
            header.layout = {frame->columns, frame->rows, static_cast<uint16_t>(frame->components.size())};
            header.Set_Precision(frame->precision);
        } else if (segment->marker == JPEG_Marker::SOS) {
            const auto scan = frame ? JPEG_Scan_Parse(*segment, *frame) : std::nullopt;
            if (!scan) break;
            Choose_Decoder(*frame, *scan, header);
            return header;
        }
    }
    header.Refuse("Damaged JPEG data: no valid frame and scan header");
    return header;
}

}  // namespace

void Stream_Header::Set_Precision(int bits) {
    layout.bits_stored = static_cast<uint16_t>(bits);
    layout.bits_allocated = Bits_To_Hold(bits);
}

void Stream_Header::Refuse(std::string reason) {
    decoder = JPEG_Decoder_Code::None;
    problem = std::move(reason);
}

Stream_Kind Stream_Kind_Of(const Bytes& stream) {
    if (stream.matches(0, "\xFF\xD8\xFF")) return Stream_Kind::JPEG;
    if (stream.matches(0, "\xFF\x4F\xFF\x51")) return Stream_Kind::JPEG_2000_Code_Stream;
    return stream.matches(0, "\0\0\0\x0CjP  "sv) ? Stream_Kind::JPEG_2000_File : Stream_Kind::Unknown;
}

Stream_Header Stream_Describe(const Bytes& stream, Level dump_level) {
    const Overrun_Watch own_watch;  // a stream too short to describe is said so, not marked in the caller's watch
    const Bytes big_endian = stream.with_order(Byte_Order::Big);
    Stream_Header header;
    switch (Stream_Kind_Of(stream)) {
        case Stream_Kind::JPEG: header = Describe_JPEG(big_endian, dump_level); break;
        case Stream_Kind::JPEG_2000_Code_Stream: header = JPEG_2000_Describe_Code_Stream(big_endian, dump_level); break;
        case Stream_Kind::JPEG_2000_File: header = JPEG_2000_Describe_File(big_endian, dump_level); break;
        case Stream_Kind::Unknown: header.Refuse("The image is neither JPEG nor JPEG-2000 data"); break;
    }
    if (dump_level != Level::None) {
        const Frame_Layout& layout = header.layout;
        Error_Fct(Main_Window, dump_level, "    %d x %d, %d components of %d bits, decoder %d", layout.columns,
                  layout.rows, layout.samples, layout.bits_stored, To_Number(header.decoder));
    }
    return header;
}

}  // namespace pelm
