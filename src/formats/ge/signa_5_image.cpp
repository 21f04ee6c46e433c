#include <algorithm>
#include <vector>

#include "formats/common/checks.h"
#include "formats/common/sign_extend.h"
#include "formats/ge/signa_5.h"

namespace pelm {
namespace {

/// Consecutive pixels that the file stores.
struct Run {
    size_t first;
    size_t count;
};
using Runs = std::vector<Run>;

/// Turns the code stream into pixels. Its running value goes on from one run to the next.
class Difference_Decoder {
public:
    explicit Difference_Decoder(Bytes code) : code_(std::move(code)) {}

    /// False when the stream ends first; the pixels from there on stay as they are.
    bool Decode(std::span<uint16_t> pixels) {
        const std::span<const uint8_t> code = code_.span();
        for (uint16_t& pixel : pixels) {
            const size_t left = code.size() - next_;
            if (left == 0) return false;
            const int lead = code[next_];
            if (lead < Long_Difference) {
                value_ = static_cast<uint16_t>(value_ + Sign_Extend(lead, 7));
                next_ += 1;
            } else if (lead < Whole_Value) {
                if (left < 2) return false;
                value_ = static_cast<uint16_t>(value_ + Sign_Extend(lead << 8 | code[next_ + 1], 14));
                next_ += 2;
            } else {
                if (left < 3) return false;
                value_ = static_cast<uint16_t>(code[next_ + 1] << 8 | code[next_ + 2]);
                next_ += 3;
            }
            pixel = value_;
        }
        return true;
    }

private:
    // The first lead bytes of the two-byte and the three-byte codes.
    static constexpr int Long_Difference = 0x80;
    static constexpr int Whole_Value = 0xC0;

    Bytes code_;
    size_t next_ = 0;
    uint16_t value_ = 0;
};

std::optional<Input> Open_At_Pixels(Window_Handle context, const Image_Header& ima) {
    auto input = Image_Open(context, ima);
    if (!input || !input->Seek(ima.ima_offset)) return std::nullopt;
    return input;
}

void Make_Native(std::span<uint8_t> words, const Image_Header& ima) {
    if (ima.g2.pix_swap != Byte_Order::Little) Reorder_Fields(words, sizeof(uint16_t), Byte_Order::Big);
}

std::optional<Buffer> Background_Image(const Input& input, const Image_Header& ima) {
    if (!Require_Plausible_Expansion(input.Context(), ima, input.Size())) return std::nullopt;
    auto data = Image_Allocate_Pixels(input.Context(), ima, sizeof(uint16_t), Buffer::Fill::None);
    if (data) std::ranges::fill(data->writable<uint16_t>(), static_cast<uint16_t>(ima.g2.pix_fill));
    return data;
}

/// The stored part of each row, from the unpack table.
std::optional<Runs> Row_Runs(Window_Handle context, Image_Header& ima) {
    const auto* compression = Image_Storage<GE_SIGNA_5_Compression>(context, ima);
    if (!compression) return std::nullopt;
    Runs runs;
    Byte_Cursor table = compression->unpack.cursor();
    for (size_t row = 0; row < ima.y; ++row) {
        if (table.left() < 4) {
            Report_Error(context, "The unpack table has no entry for row " MARK_BLUE "%zu", row);
            return std::nullopt;
        }
        const int left = std::max<int>(table.i16(), 0);
        const int count = table.i16();
        if (count < 0 || left + count > ima.x) {
            Report_Error(context, "The unpack table does not fit row " MARK_BLUE "%zu", row);
            return std::nullopt;
        }
        runs.push_back({row * ima.x + static_cast<size_t>(left), static_cast<size_t>(count)});
    }
    return runs;
}

/// The rest of the file, less the length that some writers put first. That length may be off by one.
std::optional<Bytes> Read_Code(Input& input) {
    constexpr int Length_Size = 4;
    const auto rest = input.Require(input.Position(), Length_Size) ? input.Read_Rest(Byte_Order::Big) : std::nullopt;
    if (!rest) return std::nullopt;
    const int64_t stated = rest->u32(0);
    const int64_t present = rest->size() - Length_Size;
    return std::abs(stated - present) <= 1 ? rest->sub(Length_Size, std::min(stated, present)) : rest;
}

bool Decode_Runs(Window_Handle context, Image_Header& ima, const Runs& runs, const char* report_indent) {
    auto input = Open_At_Pixels(context, ima);
    const auto code = input ? Read_Code(*input) : std::nullopt;
    auto data = code ? Background_Image(*input, ima) : std::nullopt;
    if (!data) return false;

    Difference_Decoder decoder(*code);
    const std::span<uint16_t> pixels = data->writable<uint16_t>();
    for (const Run& run : runs) {
        if (decoder.Decode(pixels.subspan(run.first, run.count))) continue;
        Error_Fct(context, Error_Level, "%s" ERROR_HEADING " Decoding \"Compress\" pixel data!", report_indent);
        break;
    }
    ima.data = std::move(*data);
    return true;
}

bool GE_SIGNA_5_Read_Image_Rect(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_5);
    auto input = Open_At_Pixels(context, ima);
    auto data = input ? input->Read_Buffer(2 * Image_Frame_Pixels(ima)) : std::nullopt;
    if (!data) return false;
    Make_Native(data->writable(), ima);
    ima.g2.pix_origin = Pixel_Origin::Stored;
    ima.data = std::move(*data);
    return true;
}

bool GE_SIGNA_5_Read_Image_Packed(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_5);
    const auto runs = Row_Runs(context, ima);
    auto input = runs ? Open_At_Pixels(context, ima) : std::nullopt;
    auto data = input ? Background_Image(*input, ima) : std::nullopt;
    if (!data) return false;

    for (const Run& run : *runs) {
        const std::span<uint8_t> words = data->writable().subspan(2 * run.first, 2 * run.count);
        if (!input->Read_Into(words)) return false;
        Make_Native(words, ima);
    }
    ima.g2.pix_origin = Pixel_Origin::Stored;
    ima.data = std::move(*data);
    return true;
}

bool GE_SIGNA_5_Read_Image_Compress(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_5);
    return Decode_Runs(context, ima, {{0, static_cast<size_t>(Image_Frame_Pixels(ima))}}, "    ");
}

bool GE_SIGNA_5_Read_Image_Compack(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_5);
    const auto runs = Row_Runs(context, ima);
    return runs && Decode_Runs(context, ima, *runs, "");
}

}  // namespace

bool GE_SIGNA_5_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    const Storage_Kind kind = ima.g2.storage_kind;
    if (kind == genesis::Rectangular) return GE_SIGNA_5_Read_Image_Rect(context, ima);
    if (kind == genesis::Packed) return GE_SIGNA_5_Read_Image_Packed(context, ima);
    if (kind == genesis::Compressed) return GE_SIGNA_5_Read_Image_Compress(context, ima);
    if (kind == genesis::Compacked) return GE_SIGNA_5_Read_Image_Compack(context, ima);
    return Report_Error(context, "Unsupported compression code (" MARK_BLUE "%d" MARK_BLACK ")", To_Number(kind));
}

}  // namespace pelm
