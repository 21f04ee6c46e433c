#include "convert/pixel_preparation.h"

#include "convert/companion_pixels.h"
#include "dicom_reader/storage.h"
#include "foundation/files.h"
#include "foundation/strings.h"

namespace pelm {

bool (*Image_PreProc_Hook)(Window_Handle context, Image_Header& ima) = nullptr;

namespace {

bool Refuse_Compressed_Other(Window_Handle context, Image_Header& ima) {
    Report_Error(context, "No compression supported for this image type!");
    Report_Format_And_File(context, ima);
    return Report_Compression(context, ima);
}

/// The high bit of a DICOM storage kind only says where the pixel offset came from.
bool Is_RLE(Storage_Kind kind) { return (To_Number(kind) & 0x7F) == 1; }

/// ROGAN counts four bytes too many in a frame that ends the file.
void Shorten_ROGAN_Frame(Image_Header& ima) {
    auto* storage = std::any_cast<Storage_NEMA>(&ima.g2.storage);
    if (!storage || storage->file_offset.empty() || storage->image_size.empty()) return;
    int32_t& size = storage->image_size.front();
    if (size >= 4 && int64_t{storage->file_offset.front()} + size == ima.file_size) size -= 4;
}

}  // namespace

bool Image_Image_PreProc(Window_Handle context, Image_Header& ima, const Format_Row& row) {
    Trace_Entry(context, Level::Trace_3);
    const Image_Reader_Fn prepare = row.prepare ? row.prepare : Refuse_Compressed_Other;
    if (!Is_Plain(ima.g2.storage_kind) && !prepare(context, ima)) return false;
    return !Image_PreProc_Hook || Image_PreProc_Hook(context, ima);
}

bool Prepare_DICOM(Window_Handle, Image_Header& ima) {
    if (Contains(ima.g4.manufacturer, "ALOKA") && Is_RLE(ima.g2.storage_kind))
        ima.g2.pix_kind = Pixel_Kind::Interleaved;
    if (Quirk_Of(ima.NEMA_transfert) == NEMA_Transfer_Mode::ROGAN) Shorten_ROGAN_Frame(ima);
    return true;
}

bool Prepare_Fuji(Window_Handle context, Image_Header& ima) {
    if (!Require_File_Name(context, ima)) return false;
    const std::string path = ima.path + ima.name + ".std";
    if (!Use_Compressed_Companion(context, ima, File_Find(path).value_or(path), Storage_Kind::JPEG_Lossless)) {
        return false;
    }
    Error_Fct(context, Level::Report, "*** Image: %s (%s)", ima.file_data.c_str(),
              String_Byte_Size(ima.file_size).c_str());
    return true;
}

void Report_Format_And_File(Window_Handle context, const Image_Header& ima) {
    Error_Fct(context, Error_Level, "\t\t  " MARK_BOLD " Format=" MARK_BLUE "%s", Image_Format_Name(ima.format));
    if (!ima.name.empty())
        Error_Fct(context, Error_Level, "\t\t  " MARK_BOLD " File=" MARK_BLUE "%s", ima.name.c_str());
}

}  // namespace pelm
