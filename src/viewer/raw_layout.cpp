#include "viewer/raw_layout.h"

#include <algorithm>
#include <cmath>

#include "convert/file_records.h"
#include "convert/format_table.h"
#include "convert/guards.h"
#include "convert/load.h"
#include "image/generic_read.h"
#include "image/orientation.h"
#include "image/pixel_repairs.h"
#include "image/range.h"
#include "image/reformat.h"

namespace pelm {
namespace {

struct Pixel_Row {
    Pixel_Type type;
    uint8_t samples;
};

/// By `Raw_Pixel`.
constexpr Pixel_Row Pixel_Rows[] = {{Pixel_Type::UInt8, 1}, {Pixel_Type::UInt16, 1}, {Pixel_Type::UInt32, 1},
                                    {Pixel_Type::Float, 1}, {Pixel_Type::Double, 1}, {Pixel_Type::RGB_8, 3},
                                    {Pixel_Type::RGBA_8, 4}};

int Pixel_Size(Raw_Pixel pixel) { return Bytes_Per_Pixel(Pixel_Rows[To_Number(pixel)].type); }

void Describe_Pixels(Image_Header& ima, const Raw_Layout& layout) {
    const auto [type, samples] = Pixel_Rows[To_Number(layout.pixel)];
    const auto bits = static_cast<uint16_t>(8 * Bytes_Per_Pixel(type) / samples);
    Image_Group_Pixel& g2 = ima.g2;
    g2.pix_type = With_Sign(type, layout.is_signed);
    g2.pix_plane = samples;
    Image_Set_Bits(ima, bits, bits, g2.pix_type != type);
    if (layout.big_endian && bits > 8) g2.pix_swap = Byte_Order::Big;
    if (Is_Float(type)) g2.pix_kind = Pixel_Kind::Float_IEEE;
    if (Is_Colour(type)) {
        g2.pix_photometric = "RGB";
        g2.pix_kind = layout.planar ? Pixel_Kind::Planar : Pixel_Kind::Interleaved;
    }
    if (layout.bottom_row_first) ima.image_flags |= Image_Flag::Mirror_Rows;
}

bool Already_Described(Window_Handle, Image_Header&) { return true; }

/// The record of the first image, without its pixels.
std::optional<Image_Header> First_Record(Window_Handle context, const std::string& path, const Raw_Layout& layout) {
    auto ima = Image_Header_For(context, path);
    if (!ima || !Image_Set_Size(context, *ima, layout.columns, layout.rows) ||
        !Image_Set_Offset(context, *ima, layout.offset)) {
        return std::nullopt;
    }
    ima->raw_offset = ima->ima_offset;
    Describe_Pixels(*ima, layout);
    Header_List records = Pelm_Image_Header_Read(context, std::move(*ima), {Format_Code::Raw, Already_Described});
    if (records.empty()) return std::nullopt;
    Image_Header_Orient(context, records.front());
    return std::move(records.front());
}

/// Not through the pipeline, whose repair of byte order and sign would overrule the user.
bool Read_Pixels(Window_Handle context, Image_Header& ima) {
    if (!Image_Read_Generic(context, ima)) return false;
    Image_Image_Float_Range(context, ima, ima.data);
    return Image_Image_PostProc(context, ima, Image_Scan_Range(ima));
}

}  // namespace

Raw_Layout Raw_Layout_Guess(int64_t file_size) {
    for (const Raw_Pixel pixel : {Raw_Pixel::Grey_16, Raw_Pixel::Grey_8, Raw_Pixel::RGB}) {
        const int64_t side = std::llround(std::sqrt(static_cast<double>(file_size) / Pixel_Size(pixel)));
        const Raw_Layout square = {.columns = side, .rows = side, .pixel = pixel};
        if (Raw_Layout_Size(square) == file_size) return square;
    }
    // Scanners favour 16-bit matrices whose side is a power of two, behind a header.
    Raw_Layout layout = {.columns = 4096, .rows = 4096};
    while (layout.rows > 1 && Raw_Layout_Size(layout) > file_size) layout.columns = layout.rows /= 2;
    layout.offset = std::max<int64_t>(file_size - Raw_Layout_Size(layout).value_or(0), 0);
    return layout;
}

std::optional<int64_t> Raw_Layout_Size(const Raw_Layout& layout) {
    const auto is_size = [](int64_t size) { return size >= 1 && size <= UINT16_MAX; };
    if (!is_size(layout.columns) || !is_size(layout.rows) || !is_size(layout.images)) return std::nullopt;
    if (layout.offset < 0 || layout.offset > INT32_MAX) return std::nullopt;
    return layout.offset + layout.columns * layout.rows * layout.images * Pixel_Size(layout.pixel);
}

Header_List Raw_Layout_Load(Window_Handle context, const std::string& path, const Raw_Layout& layout, int room) {
    // As of a file that a reader knows: the first images that fit.
    const int64_t count = std::min<int64_t>(layout.images, std::max(room, 0));
    if (count < layout.images) Warn_Too_Many_Images(context, layout.images, room);
    const auto first = count > 0 ? First_Record(context, path, layout) : std::nullopt;
    if (!first) return {};

    return Catch_Memory_Error(context, "images", [&] {
        Header_List images;
        for (int64_t index = 0; index < count; ++index) {
            Image_Header& ima = images.emplace_back(*first);
            ima.g1.image_num = static_cast<int32_t>(index + 1);
            const int64_t offset = first->ima_offset + index * Image_Raw_Frame_Size(*first);
            if (!Image_Set_Offset(context, ima, offset) || !Read_Pixels(context, ima)) return Header_List();
        }
        return images;
    });
}

}  // namespace pelm
