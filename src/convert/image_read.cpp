#include "convert/image_read.h"

#include "convert/format_table.h"
#include "convert/guards.h"
#include "convert/pixel_preparation.h"
#include "image/coherence.h"
#include "image/generic_read.h"
#include "image/pixel_repairs.h"
#include "image/pixels.h"
#include "image/range.h"
#include "image/reader.h"
#include "image/reformat.h"

namespace pelm {
namespace {

bool Read_Pixels(Window_Handle context, Image_Header& ima, const Format_Row& row) {
    const bool read = Read_Without_Overrun(context, "image data", [&] {
        if (!Image_Image_PreProc(context, ima, row)) return false;
        if (!Image_Require_Pixels_Outside_Header(context, ima)) return false;
        ima.g2.pix_origin = Pixel_Origin::Decoded;  // until the reader says that it copied stored samples
        if (Is_Plain(ima.g2.storage_kind)) return Image_Read_Generic(context, ima);
        return row.read_image ? row.read_image(context, ima) : Report_Unsupported_Pixels(context, ima);
    });
    if (read && !ima.data.empty() && Image_Has_All_Pixels(ima)) {
        Image_Hold_Decoded_Values(context, ima);
        return true;
    }
    ima.data = {};
    return read && Report_Unsupported_Pixels(context, ima);
}

bool Trace_Failure(Window_Handle context, const char* step) {
    Error_Fct(context, Level::Trace_1, ERROR_HEADING " in %s() !", step);
    return false;
}

/// The range travels with the pixels from step to step; the last of them makes it the record's.
bool Settle_Pixels(Window_Handle context, Image_Header& ima) {
    Image_Group_Pixel& g2 = ima.g2;
    Progress_Step();
    Image_Image_Float_Range(context, ima, ima.data);
    const Pixel_Range as_read = Image_Scan_Range(ima);

    Progress_Step();
    const bool is_wide = as_read.width() > Widest_Trusted_Range;
    if (Is_Word(g2.pix_type) && is_wide && Image_Inner_Range(ima, as_read) > Widest_Trusted_Range) {
        ima.image_flags &= ~Image_Flag::Trusted_Pixels;
    }
    const Pixel_Range coherent = Image_Image_Coherence(context, ima, as_read);

    Progress_Step();
    Pixel_Range settled;
    if (!Image_Image_PostProc(context, ima, coherent, settled)) return Trace_Failure(context, "Image_Post_Proc");

    Progress_Step();
    if (ima.image_key == 0) ima.image_key = settled.sum ? *settled.sum : Image_Image_Key(ima);
    ima.memory_size += static_cast<int64_t>(Image_Pixel_Count(ima)) * g2.pix_plane * (g2.pix_store / 8);
    Progress_Step();
    return true;
}

}  // namespace

bool Pelm_Image_Get_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_2);
    return Image_Read_With(context, ima, Format_Row_Of(ima.format));
}

bool Image_Read_With(Window_Handle context, Image_Header& ima, const Format_Row& row) {
    if (Is_Without_Pixels(ima.format)) return false;
    if (!ima.data.empty()) return true;
    return Catch_Memory_Error(context, "ima->data",
                              [&] { return Read_Pixels(context, ima, row) && Settle_Pixels(context, ima); });
}

uint32_t Image_Image_Key(const Image_Header& ima) { return Image_Pixel_Sum(ima); }

bool Report_Unsupported_Pixels(Window_Handle context, Image_Header& ima) {
    Report_Error(context, "Unsupported image type !");
    if (ima.format == Format_Code::NEMA_Compressed) {
        Error_Fct(context, Error_Level, "\t\t" MARK_BOLD "   Please contact Pelmarinth for more help.");
    }
    Report_Format_And_File(context, ima);
    return false;
}

}  // namespace pelm
