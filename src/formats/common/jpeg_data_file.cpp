#include "formats/common/jpeg_data_file.h"

#include "codecs/jpeg.h"

namespace pelm {

bool Analyse_JPEG_Data_File(Window_Handle context, Image_Header& ima) {
    auto input = Image_File_Open(context, ima.file_data);
    const auto stream = input ? input->Read_Rest() : std::nullopt;
    if (!stream) return false;

    const JPEG_Decoder_Code decoder = JPEG_Analyse_Header(*stream, ima);
    if (decoder == JPEG_Decoder_Code::None) {
        return Report_Error(context, "Bad JPEG image (" MARK_BLUE "%s" MARK_BLACK ")", ima.file_data.c_str());
    }
    ima.file_size = static_cast<int32_t>(stream->size());
    ima.g2.storage_kind = To_Storage_Kind(decoder);
    return true;
}

bool Refuse_JPEG_Data_File(Window_Handle context, const Image_Header& ima, const char* kind) {
    if (!ima.file_data.empty()) {
        const auto input = Image_File_Open(context, ima.file_data);
        if (!input || !input->Require(0, ima.file_size)) return false;
    }
    return Report_Error(context, "Unable to read %s image", kind);
}

}  // namespace pelm
