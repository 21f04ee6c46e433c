#include "formats/other/pegasus.h"

#include "dicom_reader/nema.h"
#include "formats/common/dump.h"
#include "formats/common/jpeg_data_file.h"
#include "foundation/files.h"

namespace pelm {
namespace {

bool Read_Companion(Window_Handle context, Header_List& list, const std::string& path) {
    const auto companion = Image_File_Open(context, path);
    if (!companion) return false;
    Image_Header& ima = list.front();
    ima.file_size = static_cast<int32_t>(companion->Size());
    Dump_Heading(context, "----- ----- Pegasus Header ----- -----");
    ima.input = path;
    ima.ext = "dcm";
    ima.data_set_offset = 0;
    ima.format = Format_Code::DICOM_File;

    Error_Fct(context, Level::Trace_1, "Pegasus: Reading NEMA header");
    if (!NEMA_Read_Header(context, list)) return false;
    Error_Fct(context, Level::Trace_1, "Pegasus: Nema Header done");

    // Further records stay DICOM, and their offsets mean nothing in the code stream.
    for (Image_Header& further : std::span(list).subspan(1)) further.file_data = path;
    return true;
}

}  // namespace

bool Pegasus_Read_Header(Window_Handle context, Header_List& list) {
    Trace_Entry(context, Level::Trace_3);
    if (list.front().input_kind != Input_Kind::File) {
        return Report_Error(context, "A Pegasus image can only be read from a file");
    }
    list.front().z = list.front().t = 1;
    list.front().g2.pix_swap = Byte_Order::Little;
    const auto companion = File_Find(list.front().path + list.front().name + ".dcm");
    if (companion && !Read_Companion(context, list, *companion)) return false;

    Image_Header& ima = list.front();
    ima.format = Format_Code::Pegasus;
    Error_Fct(context, Level::Trace_1, "Pegasus: Reading JPEG header");
    if (!Analyse_JPEG_Data_File(context, ima)) return false;
    Error_Fct(context, Level::Trace_1, "Pegasus: JPEG header done");
    ima.image_flags |= Image_Flag::Mirror_Rows;
    return true;
}

bool Pegasus_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    return Refuse_JPEG_Data_File(context, ima, "JPEG-2000");
}

namespace {

using enum Format_Code;

constexpr Format_Row Pegasus_Rows[] = {
    {Pegasus, Pegasus_Read_Header, Nothing_To_Prepare, Pegasus_Read_Image},
};

}  // namespace

constexpr Format_Entry Pegasus_Format = {Pegasus_Rows};

}  // namespace pelm
