#include "codecs/pmsct.h"

#include "codecs/decoders.h"
#include "image/reader.h"

namespace pelm {
namespace {

constexpr uint8_t Run_Escape = 0xA5;
constexpr uint8_t Pixel_Escape = 0x5A;
constexpr uint64_t Most_Pixels_Per_Byte = 86;  // three bytes make a run of 256

struct Storage_PMSCT {
    int32_t size;
};

/// The first pass, a byte at a time, so that its result needs no buffer.
class Run_Reader {
public:
    explicit Run_Reader(const Bytes& stream) : cursor_(stream) {}

    uint8_t Next() {
        if (repeats_ > 0) {
            --repeats_;
            return value_;
        }
        value_ = cursor_.u8();
        if (value_ == Run_Escape) {
            repeats_ = cursor_.u8();
            value_ = cursor_.u8();
        }
        return value_;
    }

    bool Overrun() const { return cursor_.overrun(); }

private:
    Byte_Cursor cursor_;
    int repeats_ = 0;
    uint8_t value_ = 0;
};

}  // namespace

void PMSCT_RLE1_Locate(Image_Header& ima, int32_t offset, int32_t size) {
    ima.format = Format_Code::Philips_PMSCT;
    ima.ima_offset = offset;
    ima.g2.storage_kind = Storage_Kind::Format_Own;
    ima.g2.storage = Storage_PMSCT{size};
}

bool PMSCT_RLE1_Decode(const Bytes& stream, std::span<uint16_t> pixels) {
    const Overrun_Watch own_watch;  // the reads below mark it, on this thread, rather than the caller's
    Run_Reader bytes(stream);
    uint16_t value = 0;
    for (uint16_t& pixel : pixels) {
        if (const uint8_t code = bytes.Next(); code == Pixel_Escape) {
            const uint8_t low = bytes.Next();
            value = static_cast<uint16_t>(low | bytes.Next() << 8);
        } else {
            value = static_cast<uint16_t>(value + static_cast<int8_t>(code));
        }
        if (bytes.Overrun()) return false;
        pixel = value;
    }
    return true;
}

bool PMSCT_RLE1_Read_Image(Window_Handle context, Image_Header& ima) {
    Trace_Entry(context, Level::Trace_3);
    if (ima.g2.pix_store != 16 || ima.g2.pix_plane != 1) {
        return Report_Error(context, "The PMSCT compression is only for grey pixels of 16 bits");
    }
    const auto* storage = Image_Storage<Storage_PMSCT>(context, ima);
    auto input = storage ? Image_Open_Data(context, ima) : std::nullopt;
    const auto stream = input ? input->Read_At(ima.ima_offset, storage->size) : std::nullopt;
    if (!stream) return false;
    if (Image_Pixel_Count(ima) > stream->span().size() * Most_Pixels_Per_Byte) {
        return Report_Damaged(context, "PMSCT", Ends_Early);
    }

    auto pixels = Image_Allocate_Pixels(context, ima, sizeof(uint16_t), Buffer::Fill::None);
    if (!pixels) return false;
    if (!PMSCT_RLE1_Decode(*stream, pixels->writable<uint16_t>())) return Report_Damaged(context, "PMSCT", Ends_Early);
    ima.data = std::move(*pixels);
    return true;
}

}  // namespace pelm
