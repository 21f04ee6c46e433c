#include "codecs/jpeg.h"

#include "codecs/decoders.h"
#include "codecs/picture_file.h"
#include "foundation/allocate.h"
#include "image/reader.h"
#include "image/reformat.h"

namespace pelm {
namespace {

static_assert(To_Storage_Kind(JPEG_Decoder_Code::Lossless) == Storage_Kind::JPEG_Lossless &&
              To_Storage_Kind(JPEG_Decoder_Code::Platform) == Storage_Kind::Picture);

void Describe_Record(const Stream_Header& header, int64_t stream_size, Image_Header& ima) {
    const Frame_Layout& layout = header.layout;
    if (layout.size() == 0) return;
    ima.x = layout.columns;
    ima.y = layout.rows;
    ima.g2.pix_plane = static_cast<uint8_t>(layout.samples);
    Image_Set_Bits(ima, layout.bits_allocated, layout.bits_stored, layout.is_signed);
    if (ima.g1.image_comment.empty()) ima.g1.image_comment = header.comment;
    if (header.lossy) ima.g4.lossy_compression = true;
    if (ima.g4.lossy_compression) {
        ima.g4.lossy_ratio = static_cast<float>(layout.size()) / static_cast<float>(stream_size);
    }
}

/// Huffman coding takes at least a bit for a lossless sample, and for a block of DCT samples.
bool Could_Fill(const Stream_Header& header, const Bytes& stream) {
    const size_t bits = 8 * stream.span().size();
    if (header.decoder == JPEG_Decoder_Code::Lossless) return header.layout.sample_count() <= bits;
    return header.decoder != JPEG_Decoder_Code::DCT || header.layout.pixel_count() / 64 <= bits;
}

std::optional<Buffer> Decode(Window_Handle context, const Bytes& stream, const Stream_Header& header,
                             const Frame_Layout& layout, std::string_view photometric) {
    if (!Could_Fill(header, stream)) {
        Report_Damaged(context, "JPEG", Ends_Early);
        return std::nullopt;
    }
    auto pixels = Allocate_Buffer(context, "ima->data", {layout.size()}, Buffer::Fill::None);
    if (pixels && !Decode_JPEG_Frame(context, stream, layout, photometric, pixels->writable())) pixels.reset();
    return pixels;
}

bool Stands_Alone(const Image_Header& ima) {
    return ima.format == Format_Code::JPEG || ima.format == Format_Code::JPEG_2000_File ||
           ima.format == Format_Code::JPEG_2000_Stream || ima.format == Format_Code::ATL;
}

/// Only a DICOM header knows better than the stream what its components are.
std::string_view Stated_Photometric(const Image_Header& ima) {
    return Stands_Alone(ima) ? std::string_view() : ima.g2.pix_photometric;
}

}  // namespace

JPEG_Decoder_Code JPEG_Analyse_Header(const Bytes& stream, Image_Header& ima) {
    const Stream_Header header = Stream_Describe(stream, Header_Dump_Level);
    Describe_Record(header, stream.size(), ima);
    return header.decoder;
}

std::optional<Buffer> JPEG_Lossless_Image(const Bytes& stream) {
    const Stream_Header header = Stream_Describe(stream);
    if (header.decoder == JPEG_Decoder_Code::Lossless) return Decode(Main_Window, stream, header, header.layout, {});
    Report_Error(Main_Window, "%s", header.problem.empty() ? "The image is not lossless JPEG" : header.problem.c_str());
    return std::nullopt;
}

bool JPEG_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    const auto stream = input ? input->Read_Rest() : std::nullopt;
    if (!stream) return false;
    const Stream_Header header = Stream_Describe(*stream, Header_Dump_Level);
    if (header.decoder == JPEG_Decoder_Code::None) return Report_Error(context, "%s", header.problem.c_str());

    Describe_Record(header, stream->size(), ima);
    if (ima.g2.pix_plane >= 3) ima.g2.pix_photometric = "RGB";
    ima.modality = Modality::SC;
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    ima.g2.storage_kind = To_Storage_Kind(header.decoder);
    return true;
}

bool JPEG_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    if (ima.g2.storage_kind == Storage_Kind::Picture) return GDI_Read_Image(context, ima);
    if (Image_Frame_Count(ima) != 1) return Report_Error(context, "A JPEG stream holds only one of the image's frames");
    auto input = Image_Open_Data(context, ima);
    const auto stream = input && input->Seek(ima.ima_offset) ? input->Read_Rest() : std::nullopt;
    if (!stream) return false;

    Image_Group_Pixel& g2 = ima.g2;
    const Stream_Header header = Stream_Describe(*stream);
    const uint16_t bits = Bits_To_Hold(g2.pix_store);
    const Frame_Layout layout{ima.x, ima.y, g2.pix_plane, bits, g2.pix_size, g2.pix_signed || header.layout.is_signed};
    auto pixels = Decode(context, *stream, header, layout, Stated_Photometric(ima));
    if (!pixels) return false;

    Image_Set_Sign(ima, layout.is_signed);
    // Decoded values have no byte order to misread. A JPEG 2000 stream states its sign, and the samples of the
    // others are unsigned, which is all that a file of its own says of them.
    ima.image_flags |= Image_Flag::Stated_Order;
    if (header.decoder == JPEG_Decoder_Code::JPEG_2000 || Stands_Alone(ima)) ima.image_flags |= Image_Flag::Stated_Sign;
    g2.pix_store = bits;
    g2.pix_swap = Byte_Order::Little;
    g2.pix_kind = Pixel_Kind::Interleaved;
    if (g2.pix_plane >= 3) {
        g2.pix_photometric = "RGB";
        Image_Fill_Colour_Words(ima, *pixels);
    }
    return Image_Attach_Pixels(context, ima, std::move(*pixels));
}

bool ATL_Image_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, list.front());
    const auto signature = input ? input->Read(4) : std::nullopt;
    if (!signature) return false;
    Error_Fct(context, Level::Trace_1, "--> \"%s\" file of %lld bytes", signature->text(0, 4).c_str(),
              static_cast<long long>(input->Size()));
    return Report_Error(context, "The images of an ATL file cannot be read");
}

bool ATL_Image_Read_Image(Window_Handle context, Image_Header& ima) { return JPEG_Read_Image(context, ima); }

namespace {

using enum Format_Code;
using namespace std::string_view_literals;

constexpr auto JPEG_Start = "\xFF\xD8\xFF"sv;
constexpr auto J2K_Start = "\xFF\x4F\xFF\x51"sv;
constexpr auto JP2_Start = "\0\0\0\x0CjP  "sv;

constexpr Format_Row ATL_Rows[] = {
    {ATL, ATL_Image_Read_Header, Nothing_To_Prepare, ATL_Image_Read_Image},
};

constexpr Signature ATL_Signatures[] = {
    {Head::Short, ATL, 0, "ATLI"},
};

constexpr Format_Row JPEG_Rows[] = {
    {JPEG, JPEG_Read_Header, Nothing_To_Prepare, JPEG_Read_Image},
    {JPEG_2000_File, JPEG_Read_Header, Nothing_To_Prepare, JPEG_Read_Image},
    {JPEG_2000_Stream, JPEG_Read_Header, Nothing_To_Prepare, JPEG_Read_Image},
};

constexpr Signature JPEG_Signatures[] = {
    {Head::Short, JPEG, 0, JPEG_Start},
    {Head::Short, JPEG_2000_Stream, 0, J2K_Start},
    {Head::Short, JPEG_2000_File, 0, JP2_Start},
};

}  // namespace

constexpr Format_Entry ATL_Format = {ATL_Rows, ATL_Signatures};
constexpr Format_Entry JPEG_Format = {JPEG_Rows, JPEG_Signatures};

}  // namespace pelm
