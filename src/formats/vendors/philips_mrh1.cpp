#include "formats/vendors/philips_mrh1.h"

#include <algorithm>

#include "formats/common/dump.h"
#include "formats/common/fields.h"
#include "foundation/read_watch.h"

namespace pelm {
namespace {

constexpr int Matrix_Size = 256;
constexpr int Key_Size = 4;
constexpr int Deltas_At = 2048;  // in the image chunk

std::optional<std::string> Read_Key(Input& input) {
    const auto key = input.Read(Key_Size);
    return key ? std::optional(key->text(0, Key_Size)) : std::nullopt;
}

std::optional<Bytes> Read_Payload(Input& input) {
    const auto length = input.Read(sizeof(int32_t));
    return length ? input.Read(length->i32(0)) : std::nullopt;
}

/// Bit 6 is a sign too.
int Delta(uint8_t code) { return static_cast<int8_t>(code | (code & 0x40) << 1); }

void Philips_MRH1_Unpack_Rows(const Bytes& payload, std::span<int16_t> pixels) {
    constexpr int16_t Lowest = -1024;
    constexpr int16_t Highest = 4096;
    const int64_t count =
        std::min<int64_t>({payload.size() - Deltas_At, Matrix_Size * Matrix_Size, std::ssize(pixels)});
    int16_t sum = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (i % Matrix_Size == 0) sum = 0;
        sum = static_cast<int16_t>(sum + Delta(payload.u8(Deltas_At + i)));
        pixels[i] = std::clamp(sum, Lowest, Highest);
    }
}

}  // namespace

bool Philips_MRH1_Read_Header(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    Set_If_Empty(ima.g4.manufacturer, "Philips");
    ima.x = ima.y = Matrix_Size;
    ima.z = ima.t = 1;
    Image_Set_Bits(ima, 16, 12, true);
    ima.g2.pix_plane = 1;
    ima.g2.pix_swap = Byte_Order::Little;
    ima.g2.storage_kind = Storage_Kind::Format_Own;
    ima.g1.orient_code = Orient_Code::None;
    ima.image_flags |= Image_Flag::Trusted_Pixels | Image_Flag::SLICE_ORG_BOT;

    auto input = Image_Open(context, ima);
    if (!input) return false;
    for (;;) {
        const int64_t start = input->Position();
        std::optional<std::string> key;
        std::optional<Bytes> length;
        {
            const Unmeasured_Reads chunk_head(*input);  // part of its chunk; that of the image is the pixel reader's
            key = Read_Key(*input);
            length = key ? input->Read(sizeof(int32_t)) : std::nullopt;
        }
        if (!length) return false;
        const int32_t size = length->i32(0);
        const bool is_image = *key == "IMG1";
        // The image chunk is all pixels: passed over, not read.
        if (is_image ? !input->Skip(size) : !input->Read(size)) return false;
        Error_Fct(context, Level::Trace_3, "-->key:\"%4.4s\" length:%d", key->c_str(), size);
        if (is_image && !Image_Set_Offset(context, ima, start)) return false;
        if (*key == "EOF1") break;
    }
    Dump_Rule(context);
    return true;
}

bool Philips_MRH1_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    auto input = Image_Open(context, ima);
    const auto key = input && input->Seek(ima.ima_offset) ? Read_Key(*input) : std::nullopt;
    if (!key) return false;
    if (*key != "IMG1") return Report_Error(context, "Invalid key:\"%4.4s\" (should be \"IMG1\")", key->c_str());

    const auto payload = Read_Payload(*input);
    auto pixels = payload ? Image_Allocate_Pixels(context, ima, sizeof(int16_t)) : std::nullopt;
    if (!pixels) return false;
    Philips_MRH1_Unpack_Rows(*payload, pixels->writable<int16_t>());
    ima.data = std::move(*pixels);
    ima.image_flags |= Image_Flag::Trusted_Pixels;
    return true;
}

namespace {

using enum Format_Code;

constexpr Format_Row Philips_MRH1_Rows[] = {
    {Philips_MRH1, Philips_MRH1_Read_Header, Nothing_To_Prepare, Philips_MRH1_Read_Image},
};

constexpr Signature Philips_MRH1_Signatures[] = {
    {Head::Short, Philips_MRH1, 0, "MRH1"},
};

}  // namespace

constexpr Format_Entry Philips_MRH1_Format = {Philips_MRH1_Rows, Philips_MRH1_Signatures};

}  // namespace pelm
