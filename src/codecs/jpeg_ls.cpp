// JPEG-LS, through CharLS.

#include <charls/charls.h>

#include <algorithm>
#include <memory>

#include "codecs/decoders.h"
#include "foundation/allocate.h"
#include "foundation/message.h"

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

using Decoder_Owner = std::unique_ptr<charls_jpegls_decoder, void (*)(const charls_jpegls_decoder*)>;

/// What CharLS says of bytes where it wants the next marker: the scan before them has ended.
bool Ends_With_Stray_Bytes(charls_jpegls_errc result) {
    return result == charls_jpegls_errc::jpeg_marker_start_byte_not_found ||
           result == charls_jpegls_errc::too_much_encoded_data;
}

/// Whether every byte of `target` was written by the decoding that stopped at stray bytes. A second decoding over its
/// complement writes the same bytes again, and leaves the others different. After a scan of several, it stops early.
bool Every_Sample_Decoded(Window_Handle context, std::span<const uint8_t> source, std::span<uint8_t> target) {
    auto first = Allocate<uint8_t>(context, "first", {target.size()});
    if (!first) return false;
    std::ranges::copy(target, first->begin());
    for (uint8_t& byte : target) byte = static_cast<uint8_t>(~byte);

    const Decoder_Owner owner(charls_jpegls_decoder_create(), charls_jpegls_decoder_destroy);
    if (!owner || charls_jpegls_decoder_set_source_buffer(owner.get(), source.data(), source.size()) !=
                      charls_jpegls_errc::success) {
        return false;
    }
    if (charls_jpegls_decoder_read_header(owner.get()) == charls_jpegls_errc::success) {
        static_cast<void>(charls_jpegls_decoder_decode_to_buffer(owner.get(), target.data(), target.size(), 0));
    }
    return std::ranges::equal(*first, target);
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
    const Decoder_Owner owner(charls_jpegls_decoder_create(), charls_jpegls_decoder_destroy);
    charls_jpegls_decoder* const decoder = owner.get();
    if (!decoder) return succeeds(charls_jpegls_errc::not_enough_memory);

    charls_frame_info frame{};
    charls_interleave_mode interleave{};
    const auto source = stream.span().first(end_marker + 2);
    if (!succeeds(charls_jpegls_decoder_set_source_buffer(decoder, source.data(), source.size())) ||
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
        const auto result = charls_jpegls_decoder_decode_to_buffer(decoder, target.data(), target.size(), 0);
        // Some scanners leave a byte or two before the end marker, after the image is complete.
        if (Ends_With_Stray_Bytes(result) && Every_Sample_Decoded(context, source, target)) {
            Report_Warning(context, "JPEG-LS: %s; the image is complete and is kept", charls_get_error_message(result));
            return true;
        }
        return succeeds(result);
    };
    if (layout.samples == 1 || interleave != charls_interleave_mode::none) return decode(pixels);

    auto planes = Allocate_Buffer(context, "planes", {pixels.size()}, Buffer::Fill::None);
    if (!planes || !decode(planes->writable())) return false;
    Interleave(*planes, layout, pixels);
    return true;
}

}  // namespace pelm
