#include "codecs/picture_file.h"

#include <cstdlib>

#include "codecs/decoders.h"
#include "codecs/tiff_file.h"
#include "image/reader.h"
#include "image/reformat.h"
#include "platform/picture.h"

namespace pelm {
namespace {

/// Deflate packs 1032 bytes into one and a byte holds up to 8 pixels; the other formats pack less.
constexpr int64_t Most_Pixels_Per_Byte = 1032 * 8;

constexpr uint32_t BMP_Core_Header_Size = 12;

bool Is_BMP_Run_Length_Coded(const Bytes& file) {
    constexpr uint32_t RLE_8 = 1;
    constexpr uint32_t RLE_4 = 2;
    return file.u32(14) != BMP_Core_Header_Size && (file.u32(30) == RLE_8 || file.u32(30) == RLE_4);
}

/// Run-length coded rows have no defined layout top first: the platform's decoder would guess one.
bool Is_Top_First_RLE(const Bytes& file) {
    const Overrun_Watch watch;
    return file.matches(0, "BM") && Is_BMP_Run_Length_Coded(file) && file.i32(22) < 0 && !watch.Tripped();
}

// The platform's decoders make up what a BMP or GIF file lacks, so a cut file is found here.

bool BMP_Is_Whole(const Bytes& file) {
    const bool core = file.u32(14) == BMP_Core_Header_Size;
    const int64_t pixels_at = file.u32(10);
    if (Is_BMP_Run_Length_Coded(file)) return file.has(pixels_at, file.u32(34));

    const int64_t columns = core ? file.u16(18) : file.i32(18);
    const int64_t rows = std::abs(int64_t{core ? file.u16(20) : file.i32(22)});
    const int64_t row_size = (columns * file.u16(core ? 24 : 28) + 31) / 32 * 4;
    return rows > 0 && row_size <= (file.size() - pixels_at) / rows;
}

bool GIF_Is_Whole(const Bytes& file) {
    constexpr uint8_t Extension = '!';
    constexpr uint8_t Image = ',';
    Byte_Cursor cursor = file.cursor(10);
    const auto skip_palette = [&](uint8_t flags) { cursor.skip(flags & 0x80 ? 6 << (flags & 7) : 0); };
    skip_palette(cursor.u8());
    cursor.skip(2);
    for (uint8_t block = Extension; block == Extension && !cursor.at_end();) {
        block = cursor.u8();
        if (block == Image) {
            cursor.skip(8);
            skip_palette(cursor.u8());
        }
        cursor.skip(1);  // the extension's label, or the image's code size
        while (const uint8_t size = cursor.u8()) cursor.skip(size);
        if (block == Image) return !cursor.overrun();
    }
    return false;
}

bool Is_Whole(const Bytes& file) {
    const Overrun_Watch watch;  // marked by the reads of the check on this thread
    if (file.matches(0, "BM")) return BMP_Is_Whole(file) && !watch.Tripped();
    return !file.matches(0, "GIF8") || GIF_Is_Whole(file);
}

/// Reads the file and gives the record its size.
std::optional<Bytes> Read_Picture(Window_Handle context, Input& input, Image_Header& ima) {
    auto file = input.Read_Rest();
    if (!file) return std::nullopt;
    const auto size = Picture_Measure(file->span());
    if (!size) {
        Report_Damaged(context, "picture", "no valid header");
        return std::nullopt;
    }
    if (Is_Top_First_RLE(*file)) {
        Report_Damaged(context, "picture", "its rows are run-length coded but said to be stored top first");
        return std::nullopt;
    }
    if (!Is_Whole(*file) || int64_t{size->columns} * size->rows / Most_Pixels_Per_Byte > file->size()) {
        Report_Damaged(context, "picture", Ends_Early);
        return std::nullopt;
    }
    return Picture_Describe_RGBA(context, ima, size->columns, size->rows) ? file : std::nullopt;
}

std::optional<Buffer> Decode_Picture(Window_Handle context, Input& input, Image_Header& ima) {
    const auto file = Read_Picture(context, input, ima);
    auto pixels = file ? Image_Allocate_Pixels(context, ima, 4, Buffer::Fill::None) : std::nullopt;
    if (!pixels) return std::nullopt;
    const Picture_Outcome outcome = Picture_Decode(file->span(), {ima.x, ima.y}, pixels->writable());
    if (!outcome.decoded) {
        Report_Damaged(context, "picture", outcome.remark.c_str());
        return std::nullopt;
    }
    if (!outcome.remark.empty()) Error_Fct(context, Level::Trace_1, "--> %s", outcome.remark.c_str());
    return pixels;
}

std::optional<Buffer> Decode_TIFF(Window_Handle context, Input& input, Image_Header& ima) {
    TIFF_File file(input, TIFF_File::Messages::Errors);
    if (!file.Is_Open() || !Picture_Describe_RGBA(context, ima, file.Columns(), file.Rows())) return std::nullopt;
    return file.Read_RGBA();
}

}  // namespace

bool Picture_Describe_RGBA(Window_Handle context, Image_Header& ima, int64_t columns, int64_t rows) {
    if (!Image_Set_Size(context, ima, columns, rows, 1, 1)) return false;
    Image_Set_Bits(ima, 8, 8, false);
    ima.g2.pix_plane = 4;
    ima.g2.pix_type = Pixel_Type::RGBA_8;
    ima.g2.pix_kind = Pixel_Kind::Interleaved;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.g2.pix_fill = 0;
    ima.g2.pix_photometric = "RGB";
    ima.modality = Modality::SC;
    ima.image_flags |= Image_Flag::SLICE_ORG_BOT;
    return true;
}

bool PNG_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    ima.g2.storage_kind = Storage_Kind::Picture;
    return input && Read_Picture(context, *input, ima);
}

bool GDI_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open_Data(context, ima);
    if (!input) return false;
    const bool is_TIFF = ima.ima_offset == 0 && TIFF_File::Has_Signature(*input);
    if (!input->Seek(ima.ima_offset)) return false;
    auto pixels = is_TIFF ? Decode_TIFF(context, *input, ima) : Decode_Picture(context, *input, ima);
    return pixels && Image_Attach_Pixels(context, ima, std::move(*pixels));
}

namespace {

using enum Format_Code;
using namespace std::string_view_literals;

constexpr auto PNG_Start = "\x89PNG"sv;
constexpr auto BMP_Start = "BM"sv;
constexpr auto GIF87_Start = "GIF87a"sv;
constexpr auto GIF89_Start = "GIF89a"sv;

constexpr Format_Row Picture_Rows[] = {
    {GIF, PNG_Read_Header, Nothing_To_Prepare, GDI_Read_Image},
    {BMP, PNG_Read_Header, Nothing_To_Prepare, GDI_Read_Image},
    {PNG, PNG_Read_Header, Nothing_To_Prepare, GDI_Read_Image},
};

constexpr Signature Picture_Signatures[] = {
    {Head::Short, PNG, 0, PNG_Start},
    {Head::Short, BMP, 0, BMP_Start},
    {Head::Short, GIF, 0, GIF87_Start},
    {Head::Short, GIF, 0, GIF89_Start},
};

}  // namespace

constexpr Format_Entry Picture_Format = {Picture_Rows, Picture_Signatures};

}  // namespace pelm
