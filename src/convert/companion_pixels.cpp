#include "convert/companion_pixels.h"

#include "foundation/files.h"
#include "foundation/strings.h"
#include "image/reader.h"

namespace pelm {
namespace {

// Larger files hold their own pixels.
constexpr int32_t Largest_JPEG_Header_File = 6144;
constexpr int32_t Largest_ISAC_Header_File = 4096;

bool Is_File_Up_To(const Image_Header& ima, int32_t size) {
    return ima.input_kind == Input_Kind::File && ima.file_size <= size;
}

bool Locate_AMICAS_Pixels(Window_Handle context, Image_Header& ima) {
    if (!Is_File_Up_To(ima, Largest_JPEG_Header_File)) {
        ima.NEMA_transfert &= ~NEMA_Transfer_Mode::Quirk_Mask;
        return true;
    }
    if (!Require_File_Name(context, ima)) return false;
    const auto path = File_Find(ima.path + ima.name + ".jp2");
    return !path || Use_Compressed_Companion(context, ima, *path, Storage_Kind::JPEG_2000);
}

bool Locate_Fischer_Pixels(Window_Handle context, Image_Header& ima) {
    if (!Is_File_Up_To(ima, Largest_JPEG_Header_File)) return true;
    if (!Require_File_Name(context, ima)) return false;
    if (ima.name.size() < 2) return true;
    for (const char* prefix : {"SD", "FD"}) {
        const auto path = File_Find(ima.path + prefix + ima.name.substr(2) + ".xil");
        if (path) return Use_Compressed_Companion(context, ima, *path, Storage_Kind::JPEG_Lossless);
    }
    return true;
}

bool Locate_JPEG_Pixels(Window_Handle context, Image_Header& ima) {
    if (ima.format != Format_Code::DICOM_File) return true;
    switch (Quirk_Of(ima.NEMA_transfert)) {
        case NEMA_Transfer_Mode::AMICAS: return Locate_AMICAS_Pixels(context, ima);
        case NEMA_Transfer_Mode::Fischer: return Locate_Fischer_Pixels(context, ima);
        default: return true;
    }
}

/// A directory block ahead of an ACR-NEMA data set, which knows better where the frames are and how many.
bool Read_Pre_Header(Window_Handle context, Image_Header& ima) {
    constexpr int32_t Pre_Header_Size = 64, Used_Size = 32, First_Block_At = 4, Frame_Count_At = 16, Block_Size = 1024;
    if (ima.format != Format_Code::NEMA_1 || ima.data_set_offset != Pre_Header_Size) return true;
    auto input = Image_Open(context, ima);
    const auto block = input ? input->Read(Used_Size, Byte_Order_Of(ima.NEMA_transfert)) : std::nullopt;
    if (!block) return false;

    ima.g2.storage_kind = Storage_Kind::Plain;
    ima.g2.pix_signed = false;
    ima.ima_offset = block->u16(First_Block_At) * Block_Size;
    if (const uint16_t frames = block->u16(Frame_Count_At); frames != Image_Frame_Count(ima)) {
        ima.z = 1;
        ima.t = frames;
    }
    return true;
}

bool Locate_ISAC_Pixels(Window_Handle context, Image_Header& ima) {
    using enum Format_Code;
    const bool is_NEMA =
        ima.format == NEMA_1 || ima.format == NEMA_2 || ima.format == DICOM || ima.format == DICOM_File;
    const bool is_INF = Equal_No_Case(ima.ext, ".INF");
    if (!is_NEMA || !Is_File_Up_To(ima, Largest_ISAC_Header_File) || !(is_INF || ima.ext.starts_with(".h")))
        return true;

    Error_Fct(context, Level::Trace_3, "--> 2 components ISAC file ");
    if (!Require_File_Name(context, ima)) return false;
    const std::string wanted = ima.path + ima.name + (is_INF ? ".IMG" : ".i");
    const auto path = File_Find(wanted);
    if (!path) {
        Error_Fct(context, is_INF ? Error_Level : Warning_Level,
                  "    %s Unable to locate image part! (" MARK_BLUE "%s" MARK_BLACK ")",
                  is_INF ? ERROR_HEADING : WARNING_HEADING, wanted.c_str());
        return true;
    }

    const auto pixels = Image_File_Open(context, *path);
    if (!pixels) return false;
    const bool is_compressed = is_INF && pixels->Size() < Image_Frame_Pixels(ima) * (ima.g2.pix_store / 8);
    ima.format = ISAC;
    ima.file_data = *path;
    ima.ima_offset = 0;
    ima.g2.storage_kind = is_compressed ? Storage_Kind::Format_Own : Storage_Kind::Plain;
    return true;
}

}  // namespace

bool Image_Locate_Pixels(Window_Handle context, Image_Header& ima) {
    return Locate_JPEG_Pixels(context, ima) && Read_Pre_Header(context, ima) && Locate_ISAC_Pixels(context, ima);
}

bool Use_Compressed_Companion(Window_Handle context, Image_Header& ima, const std::string& path, Storage_Kind kind) {
    const auto companion = Image_File_Open(context, path);
    if (!companion) return false;
    ima.file_data = path;
    ima.file_size = static_cast<int32_t>(companion->Size());
    ima.ima_offset = 0;
    ima.g2.storage_kind = kind;
    return true;
}

bool Require_File_Name(Window_Handle context, const Image_Header& ima) {
    if (!ima.name.empty()) return true;
    Report_Warning(context, "Multi-part file format");
    Error_Fct(context, Warning_Level, "    " MARK_BOLD " All the files should first be saved in \"native\"");
    Error_Fct(context, Warning_Level, "    " MARK_BOLD " format, then converted to DICOM.");
    return false;
}

}  // namespace pelm
