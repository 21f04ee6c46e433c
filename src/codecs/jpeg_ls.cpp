// JPEG-LS, through CharLS.

#include <charls/charls.h>

#include <memory>

#include "codecs/decoders.h"
#include "foundation/allocate.h"

namespace pelm {
namespace {

void Interleave(const Buffer& planes, const Frame_Layout& layout, std::span<uint8_t> pixels) {
    With_Samples(layout, pixels, [&]<class Sample>(std::span<Sample> samples) {
        const Sample* in = planes.samples<Sample>().data();
        for (size_t component = 0; component < layout.samples; ++component) {
            for (size_t i = component; i < samples.size(); i += layout.samples) samples[i] = *in++;
        }
    });
}

}  // namespace

bool JPEG_LS_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout, std::span<uint8_t> pixels) {
    // CharLS 2.4.1 spins for many seconds when its bytes run out inside a scan, but stops at once at a marker.
    const size_t end_marker = stream.chars().rfind("\xFF\xD9");
    if (end_marker == std::string_view::npos) return Report_Damaged(context, "JPEG-LS", Ends_Early);

    const auto succeeds = [context](charls_jpegls_errc result) {
        return result == charls_jpegls_errc::success ||
               Report_Damaged(context, "JPEG-LS", charls_get_error_message(result));
    };
    const std::unique_ptr<charls_jpegls_decoder, void (*)(const charls_jpegls_decoder*)> owner(
        charls_jpegls_decoder_create(), charls_jpegls_decoder_destroy);
    charls_jpegls_decoder* const decoder = owner.get();
    if (!decoder) return succeeds(charls_jpegls_errc::not_enough_memory);

    charls_frame_info frame{};
    charls_interleave_mode interleave{};
    if (!succeeds(charls_jpegls_decoder_set_source_buffer(decoder, stream.span().data(), end_marker + 2)) ||
        !succeeds(charls_jpegls_decoder_read_header(decoder)) ||
        !succeeds(charls_jpegls_decoder_get_frame_info(decoder, &frame)) ||
        !succeeds(charls_jpegls_decoder_get_interleave_mode(decoder, &interleave))) {
        return false;
    }
    if (frame.width != layout.columns || frame.height != layout.rows || frame.component_count != layout.samples ||
        frame.bits_per_sample != layout.bits_stored) {
        return Report_Damaged(context, "JPEG-LS", Two_Headers);
    }

    const auto decode = [&](std::span<uint8_t> target) {
        return succeeds(charls_jpegls_decoder_decode_to_buffer(decoder, target.data(), target.size(), 0));
    };
    if (layout.samples == 1 || interleave != charls_interleave_mode::none) return decode(pixels);

    auto planes = Allocate_Buffer(context, "planes", {pixels.size()}, Buffer::Fill::None);
    if (!planes || !decode(planes->writable())) return false;
    Interleave(*planes, layout, pixels);
    return true;
}

}  // namespace pelm
