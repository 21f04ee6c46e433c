#include "codecs/vendor_compressions.h"

#include "codecs/decoders.h"
#include "image/reader.h"
#include "image/reformat.h"

namespace pelm {
namespace {

/// The DICOM reader marks plain pixels too when their offset comes from the pixel-data element.
bool Read_Unless_Compressed(Window_Handle context, Image_Header& ima, const char* compression) {
    if (To_Number(ima.g2.storage_kind) != Offset_From_Pixel_Data) {
        return Report_Unsupported_Compression(context, compression);
    }
    auto input = Image_Open_Data(context, ima);
    if (!input || !input->Seek(ima.ima_offset)) return false;
    auto raw = input->Read_Buffer(Image_Raw_Size(ima).value_or(INT64_MAX));
    return raw && Image_Attach_Stored(context, ima, std::move(*raw));
}

}  // namespace

bool SPI_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    return Read_Unless_Compressed(context, ima, "SPI Huffman");
}

bool SPI_Read_Image_Lempel_Ziv(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    return Read_Unless_Compressed(context, ima, "SPI Lempel-Ziv");
}

bool ISAC_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    return Read_Unless_Compressed(context, ima, "IS&C");
}

bool SIENET_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    return Read_Unless_Compressed(context, ima, "SIENET");
}

bool RICE_Read_Image(Window_Handle context, Image_Header&) {
    Trace_Entry(context, Level::Trace_3);
    return Report_Unsupported_Compression(context, "Elscint Rice");
}

std::any SPI_Copy_Header(Window_Handle context, const Image_Header& source) {
    Trace_Entry(context, Level::Trace_3);
    return source.g2.storage;
}

void SPI_Free_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.g2.storage.reset();
}

}  // namespace pelm
