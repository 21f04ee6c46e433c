#include <algorithm>
#include <cmath>

#include "formats/common/checks.h"
#include "formats/common/tables.h"
#include "formats/vendors/philips_hdl1.h"
#include "foundation/numbers.h"

namespace pelm {
namespace {

constexpr int16_t Fill = -2048;
constexpr int16_t Air = -1000;

constexpr HDL1_Pilot Pilots[] = {
    {Storage_Kind{5}, "A-P", {478, 431}},
    {Storage_Kind{6}, "LAT", {432, 477}},
};

/// A value out of range in either direction is an overflow in something very dense.
int16_t Limited(int16_t value) {
    constexpr int16_t Lowest = -5000;
    constexpr int16_t Highest = 15000;
    return value < Lowest || value > Highest ? Highest : value;
}

/// Only its size tells a PACK stream, which is not compressed, from a COMPACK one.
bool Is_Pack(const Image_Header& ima, int64_t size) {
    constexpr int Largest_Compack_512 = 400000, Largest_Compack_320 = 160000;
    return (ima.x == 512 && size > Largest_Compack_512) || (ima.x == 320 && size > Largest_Compack_320);
}

/// Decodes the values of one row, from pixel `first` on. False when the stream ends inside them.
bool Compack_Segment(Byte_Cursor& stream, std::span<int16_t> pixels, int64_t first, int count, int16_t value) {
    constexpr int8_t Long_Delta = INT8_MIN;
    const auto exists = [&](int64_t at) { return at >= 0 && at < std::ssize(pixels); };
    const int64_t end = first + count;
    for (int64_t at = first; at < end; ++at) {
        if (stream.at_end()) return false;
        int delta = stream.i8();
        if (delta == Long_Delta) {
            if (stream.left() < 2) return false;
            delta = stream.i16();
        }
        value = Limited(static_cast<int16_t>(value - delta));
        if (exists(at)) pixels[at] = value;
    }
    // Up to two pixels of air at the end lie outside the field of view.
    for (int64_t at = end - 1; at >= std::max(first, end - 2) && exists(at) && pixels[at] == Air; --at) {
        pixels[at] = Fill;
    }
    return true;
}

void Philips_HDL1_Compack(Window_Handle context, const Image_Header& ima, const Bytes& data,
                          std::span<int16_t> pixels) {
    constexpr int Row_Head_Size = 8;
    Error_Fct(context, Level::Trace_1, "******** image: COMPACK **********");
    Byte_Cursor stream = data.cursor();
    for (int row = 0; row < ima.y && stream.left() >= Row_Head_Size; ++row) {
        if (stream.i16() != row) {
            Report_Error(context, "uncompressing HDL1 image (line:%d)", row);
            return;
        }
        const int column = stream.i16();
        const int count = stream.i16() - 1;  // it includes the start value, which is no pixel
        const int16_t start = stream.i16();
        if (!Compack_Segment(stream, pixels, int64_t{ima.x} * row + column, count, start)) return;
    }
}

/// Half the width of the circular field of view in a row; never more than half the image's.
int Pack_Half_Width(const Image_Header& ima, int row) {
    const double radius = ima.x / 2.0;
    const double from_centre = radius - (row < ima.y / 2 ? row + 1 : ima.y - row);
    const int half = Saturate<int>(std::sqrt(radius * radius - from_centre * from_centre) + 0.5);
    const bool scanner_rounds_down = ima.y == 320 && (row == 131 || row == 188);
    return std::clamp(scanner_rounds_down ? half - 1 : half, 0, ima.x / 2);
}

void Philips_HDL1_Pack(Window_Handle context, const Image_Header& ima, const Bytes& data, std::span<int16_t> pixels) {
    Error_Fct(context, Level::Trace_1, "******** image: PACK **********");
    Byte_Cursor stream = data.cursor();
    for (int row = 0; row < ima.y - 1; ++row) {
        const int half = Pack_Half_Width(ima, row);
        const int64_t count = std::min<int64_t>(2 * half, stream.left() / 2);
        for (int16_t& pixel : pixels.subspan(int64_t{ima.x} * row + ima.x / 2 - half, count)) {
            pixel = Limited(stream.i16());
        }
    }
}

bool Philips_HDL1_Pilot(Window_Handle context, Image_Header& ima, Input& input, const HDL1_Pilot& pilot) {
    Error_Fct(context, Level::Trace_1, "******** pilot: %s **********", pilot.name);
    auto pixels = input.Read_Buffer(int64_t{2} * pilot.size.x * pilot.size.y);
    if (!pixels) return false;
    for (uint16_t& word : pixels->writable<uint16_t>()) word = Reorder(word, Byte_Order::Big);
    ima.x = pilot.size.x;
    ima.y = pilot.size.y;
    ima.data = std::move(*pixels);
    return true;
}

bool Read_Packed(Window_Handle context, Image_Header& ima, Input& input) {
    const auto data = input.Read(int64_t{ima.file_size} - ima.ima_offset, Byte_Order::Big);
    if (!data || !Require_Plausible_Expansion(context, ima, data->size())) return false;
    auto buffer = Image_Allocate_Pixels(context, ima, sizeof(int16_t), Buffer::Fill::None);
    if (!buffer) return false;

    const auto pixels = buffer->writable<int16_t>();
    std::ranges::fill(pixels, Fill);
    const auto decode = Is_Pack(ima, data->size()) ? Philips_HDL1_Pack : Philips_HDL1_Compack;
    decode(context, ima, *data, pixels);
    ima.data = std::move(*buffer);
    return true;
}

}  // namespace

const HDL1_Pilot* Philips_HDL1_Find_Pilot(Storage_Kind kind) { return Find_Row(Pilots, kind, &HDL1_Pilot::kind); }

bool Philips_HDL1_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    ima.g2.pix_fill = Fill;
    auto input = Image_Open(context, ima);
    if (!input || !input->Seek(ima.ima_offset)) return false;

    const HDL1_Pilot* pilot = Philips_HDL1_Find_Pilot(ima.g2.storage_kind);
    if (!(pilot ? Philips_HDL1_Pilot(context, ima, *input, *pilot) : Read_Packed(context, ima, *input))) return false;
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    return true;
}

}  // namespace pelm
