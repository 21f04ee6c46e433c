#include "convert/pixel_preparation.h"

#include "convert/companion_pixels.h"
#include "convert/format_table.h"
#include "dicom_reader/storage.h"
#include "foundation/files.h"
#include "foundation/strings.h"

namespace pelm {

bool (*Image_PreProc_Hook)(Window_Handle context, Image_Header& ima) = nullptr;

namespace {

bool Report_Compression(Window_Handle context, const Image_Header& ima) {
    if (ima.name.empty()) return false;
    Error_Fct(context, Error_Level,
              "\t\t  " MARK_BOLD " File:" MARK_BLUE "%s" MARK_BLACK " compression:" MARK_BLUE "%d", ima.name.c_str(),
              To_Number(ima.g2.storage_kind));
    return false;
}

bool Refuse_Compressed(Window_Handle context, const Image_Header& ima, const char* family) {
    Report_Error(context, "No compression supported for %s images!", family);
    return Report_Compression(context, ima);
}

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

bool Nothing_To_Prepare(Window_Handle, Image_Header&) { return true; }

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

bool Refuse_Compressed_IGB(Window_Handle context, Image_Header& ima) { return Refuse_Compressed(context, ima, "IGB"); }

bool Refuse_Compressed_Signa_3(Window_Handle context, Image_Header& ima) {
    return Refuse_Compressed(context, ima, "SIGNA_3");
}

bool Refuse_Compressed_Siemens(Window_Handle context, Image_Header& ima) {
    return Refuse_Compressed(context, ima, "SIEMENS NATIVE");
}

bool Refuse_Compressed_Interfile(Window_Handle context, Image_Header& ima) {
    return Refuse_Compressed(context, ima, "Interfile");
}

bool Refuse_Compressed_Kretz(Window_Handle context, Image_Header& ima) {
    const auto detail = [&](const char* label, const char* value) {
        Error_Fct(context, Error_Level, "\t " MARK_BOLD " %s: " MARK_BLUE "%s", label, value);
    };
    Error_Fct(context, Error_Level, ERROR_HEADING " No compression supported!");
    detail("Format", "Kretzfile");
    if (!ima.name.empty()) detail("File", ima.name.c_str());
    detail("Compression", ima.g2.storage_kind == Storage_Kind::Format_Own ? "Lossy" : "Lossless");
    return false;
}

void Report_Format_And_File(Window_Handle context, const Image_Header& ima) {
    Error_Fct(context, Error_Level, "\t\t  " MARK_BOLD " Format=" MARK_BLUE "%s", Image_Format_Name(ima.format));
    if (!ima.name.empty())
        Error_Fct(context, Error_Level, "\t\t  " MARK_BOLD " File=" MARK_BLUE "%s", ima.name.c_str());
}

}  // namespace pelm
