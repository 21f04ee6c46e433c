// DCT JPEG of 8 bits, through libjpeg-turbo.

#include <csetjmp>
#include <cstdio>  // the library's header needs FILE

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "codecs/decoders.h"
#include "foundation/allocate.h"

namespace pelm {
namespace {

/// Every scan of a progressive stream walks the whole image, however few bytes it has.
constexpr int Most_Scans = 200;

/// The library leaves a failed call by `longjmp`, so no function between `Run` and it owns anything.
class Decompressor {
public:
    Decompressor() {
        state_.err = jpeg_std_error(&errors_);
        state_.client_data = this;
        errors_.error_exit = Stop;
        errors_.emit_message = Weigh_Warning;
        progress_.progress_monitor = Count_Scans;
    }
    ~Decompressor() { jpeg_destroy_decompress(&state_); }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    /// What went wrong; null when `pixels` is filled.
    const char* Run(std::span<const uint8_t> stream, const Frame_Layout& layout, Stream_Colour colour,
                    std::span<uint8_t> pixels) {
        if (setjmp(way_out_)) return problem_;
        return Decode(stream, layout, colour, pixels);
    }

private:
    [[gnu::noinline]] const char* Decode(std::span<const uint8_t> stream, const Frame_Layout& layout,
                                         Stream_Colour colour, std::span<uint8_t> pixels) {
        jpeg_create_decompress(&state_);
        state_.progress = &progress_;
        state_.mem->max_memory_to_use = Allocation_Limit;
        jpeg_mem_src(&state_, stream.data(), stream.size());
        jpeg_read_header(&state_, TRUE);
        if (state_.num_components == 3) {
            state_.jpeg_color_space = colour == Stream_Colour::RGB ? JCS_RGB : JCS_YCbCr;
            state_.out_color_space = JCS_RGB;
        }

        jpeg_start_decompress(&state_);
        if (state_.output_width != layout.columns || state_.output_height != layout.rows ||
            state_.output_components != layout.samples) {
            return Two_Headers;
        }
        while (state_.output_scanline < state_.output_height) {
            JSAMPROW row = &pixels[size_t{state_.output_scanline} * layout.columns * layout.samples];
            if (jpeg_read_scanlines(&state_, &row, 1) == 0) return Ends_Early;
        }
        return nullptr;
    }

    static Decompressor& Owner(j_common_ptr state) { return *static_cast<Decompressor*>(state->client_data); }

    [[noreturn]] static void Stop(j_common_ptr state) {
        Decompressor& self = Owner(state);
        self.errors_.format_message(state, self.text_);
        std::longjmp(self.way_out_, 1);
    }

    /// The library only warns of lost data and makes up the pixels, which must not be shown as an image.
    static void Weigh_Warning(j_common_ptr state, int level) {
        if (level >= 0) return;  // a trace line
        jpeg_decompress_struct& stream = Owner(state).state_;
        switch (state->err->msg_code) {
            case JWRN_ADOBE_XFORM:
            case JWRN_EXTRANEOUS_DATA:
            case JWRN_JFIF_MAJOR:
            case JWRN_NOT_SEQUENTIAL: return;
            case JWRN_JPEG_EOF:
                // A single Huffman scan that lacks more than its end marker gets a further warning.
                if (stream.input_scan_number == 1 && !stream.arith_code && !jpeg_has_multiple_scans(&stream)) return;
                [[fallthrough]];
            default: Stop(state);
        }
    }

    static void Count_Scans(j_common_ptr state) {
        Decompressor& self = Owner(state);
        if (self.state_.input_scan_number <= Most_Scans) return;
        self.problem_ = "too many scans";
        std::longjmp(self.way_out_, 1);
    }

    jpeg_decompress_struct state_{};
    jpeg_error_mgr errors_{};
    jpeg_progress_mgr progress_{};
    std::jmp_buf way_out_{};
    char text_[JMSG_LENGTH_MAX] = {};
    const char* problem_ = text_;
};

}  // namespace

bool JPEG_8_Bit_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout, Stream_Colour colour,
                       std::span<uint8_t> pixels) {
    Decompressor decompressor;
    const char* problem = decompressor.Run(stream.span(), layout, colour, pixels);
    return !problem || Report_Damaged(context, "JPEG", problem);
}

}  // namespace pelm
