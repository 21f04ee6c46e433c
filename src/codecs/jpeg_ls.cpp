// JPEG-LS, through CharLS.

#include <charls/charls.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codecs/decoders.h"
#include "foundation/allocate.h"
#include "foundation/message.h"
#include "platform/shared_library.h"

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

/// The functions of CharLS that the decoder calls. The library is loaded at the first JPEG-LS frame, because at its
/// start it builds tables that every other file would pay for.
struct CharLS {
    decltype(&charls_jpegls_decoder_create) decoder_create;
    decltype(&charls_jpegls_decoder_destroy) decoder_destroy;
    decltype(&charls_jpegls_decoder_set_source_buffer) set_source_buffer;
    decltype(&charls_jpegls_decoder_read_header) read_header;
    decltype(&charls_jpegls_decoder_get_frame_info) get_frame_info;
    decltype(&charls_jpegls_decoder_get_interleave_mode) get_interleave_mode;
    decltype(&charls_jpegls_decoder_decode_to_buffer) decode_to_buffer;
    decltype(&charls_get_error_message) error_message;

    static std::string File() { return "libcharls.so." + std::to_string(CHARLS_VERSION_MAJOR); }

    /// Null when the library is not installed.
    static const CharLS* Get() {
        static const std::optional<CharLS> functions = []() -> std::optional<CharLS> {
            const auto library = Shared_Library::Open(File());
            if (!library) return std::nullopt;
            const auto get = [&]<class Function>(Function*& function, const char* name) {
                function = library->Function_Named<Function>(name);
                return function != nullptr;
            };
            CharLS found{};
            const bool complete = get(found.decoder_create, "charls_jpegls_decoder_create") &&
                                  get(found.decoder_destroy, "charls_jpegls_decoder_destroy") &&
                                  get(found.set_source_buffer, "charls_jpegls_decoder_set_source_buffer") &&
                                  get(found.read_header, "charls_jpegls_decoder_read_header") &&
                                  get(found.get_frame_info, "charls_jpegls_decoder_get_frame_info") &&
                                  get(found.get_interleave_mode, "charls_jpegls_decoder_get_interleave_mode") &&
                                  get(found.decode_to_buffer, "charls_jpegls_decoder_decode_to_buffer") &&
                                  get(found.error_message, "charls_get_error_message");
            return complete ? std::optional(found) : std::nullopt;
        }();
        return functions ? &*functions : nullptr;
    }
};

using Decoder_Owner = std::unique_ptr<charls_jpegls_decoder, void (*)(const charls_jpegls_decoder*)>;

constexpr uint8_t End_Marker[] = {0xFF, 0xD9};
constexpr const char* No_End_Marker = "the scan is whole, but the end marker is missing";

/// Some scanners leave a byte or two after a complete image, and a fill byte before the marker.
constexpr size_t Most_Stray_Bytes = 3;

/// The first error of a decoding of the whole of `source`, header and scans, into `target`; or success.
charls_jpegls_errc Decode_All(const CharLS& charls, std::span<const uint8_t> source, std::span<uint8_t> target) {
    const Decoder_Owner owner(charls.decoder_create(), charls.decoder_destroy);
    charls_jpegls_decoder* const decoder = owner.get();
    if (!decoder) return charls_jpegls_errc::not_enough_memory;
    auto result = charls.set_source_buffer(decoder, source.data(), source.size());
    if (result == charls_jpegls_errc::success) result = charls.read_header(decoder);
    if (result != charls_jpegls_errc::success) return result;
    return charls.decode_to_buffer(decoder, target.data(), target.size(), 0);
}

/// Scan bits of all ones: FF, then 7F whose top bit is stuffing; after scans that end in FF, from the 7F on.
constexpr uint8_t Ones[] = {0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F,
                            0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F};

enum class Scan { Failed, Clean, Stray_Bytes_Skipped };

/// A frame is whole when its scans decode without an error; or when, once at most `Most_Stray_Bytes` bytes just
/// before the final end marker are dropped, they decode without an error and write the same samples with bits of ones
/// in place of the dropped bytes, so that the last scan ends where those bytes begin (CharLS reads zeros past the end
/// of a scan without a word). A damaged scan ends with the same errors as a whole one followed by stray bytes, so no
/// error is excused by its kind. `source` ends with the end marker.
Scan Decode_Whole(Window_Handle context, const CharLS& charls, std::span<const uint8_t> source,
                  std::span<uint8_t> target, charls_jpegls_errc& first_error) {
    first_error = Decode_All(charls, source, target);
    if (first_error == charls_jpegls_errc::success) return Scan::Clean;

    const size_t end = source.size() - std::size(End_Marker);
    auto work = Allocate<uint8_t>(context, "work", {source.size() + std::size(Ones)});
    auto check = Allocate<uint8_t>(context, "check", {target.size()});
    if (!work || !check) return Scan::Failed;
    const auto ended = [&](std::span<const uint8_t> scans, bool ones) {
        auto out = std::ranges::copy(scans, work->begin()).out;
        if (ones) out = std::ranges::copy(std::span(Ones).subspan(scans.back() == 0xFF ? 0 : 1), out).out;
        return std::span<const uint8_t>(work->begin(), std::ranges::copy(End_Marker, out).out);
    };
    for (size_t dropped = 1; dropped <= Most_Stray_Bytes && dropped < end; ++dropped) {
        const auto scans = source.first(end - dropped);
        if (Decode_All(charls, ended(scans, false), target) != charls_jpegls_errc::success) continue;
        // Bytes that the second decoding leaves unwritten differ too.
        std::ranges::transform(target, check->begin(), [](uint8_t byte) { return static_cast<uint8_t>(~byte); });
        static_cast<void>(Decode_All(charls, ended(scans, true), *check));
        if (std::ranges::equal(target, *check)) return Scan::Stray_Bytes_Skipped;
    }
    return Scan::Failed;
}

}  // namespace

bool JPEG_LS_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout, std::span<uint8_t> pixels) {
    const CharLS* charls = CharLS::Get();
    if (!charls)
        return Report_Error(context, "JPEG-LS: the decoder library %s is not installed", CharLS::File().c_str());

    // CharLS 2.4.1 spins for many seconds when its bytes run out inside a scan, but stops at once at a marker; a
    // stream without one is decoded with one added, to tell a complete scan from one cut short.
    const size_t end_marker = stream.chars().rfind("\xFF\xD9");
    const bool has_end_marker = end_marker != std::string_view::npos;
    std::optional<std::vector<uint8_t>> completed;
    if (!has_end_marker) {
        completed = Allocate<uint8_t>(context, "completed", {stream.size() + std::size(End_Marker)});
        if (!completed) return false;
        std::ranges::copy(End_Marker, std::ranges::copy(stream.span(), completed->begin()).out);
    }
    const std::span<const uint8_t> source = has_end_marker ? stream.span().first(end_marker + 2) : *completed;

    const auto succeeds = [&](charls_jpegls_errc result) {
        return result == charls_jpegls_errc::success ||
               Report_Damaged(context, "JPEG-LS", has_end_marker ? charls->error_message(result) : Ends_Early);
    };
    const Decoder_Owner owner(charls->decoder_create(), charls->decoder_destroy);
    charls_jpegls_decoder* const decoder = owner.get();
    if (!decoder) return succeeds(charls_jpegls_errc::not_enough_memory);

    charls_frame_info frame{};
    charls_interleave_mode interleave{};
    if (!succeeds(charls->set_source_buffer(decoder, source.data(), source.size())) ||
        !succeeds(charls->read_header(decoder)) || !succeeds(charls->get_frame_info(decoder, &frame)) ||
        !succeeds(charls->get_interleave_mode(decoder, &interleave))) {
        return false;
    }
    if (frame.width != layout.columns || frame.height != layout.rows || frame.component_count != layout.samples ||
        frame.bits_per_sample != layout.bits_stored) {
        return Report_Damaged(context, "JPEG-LS", Two_Headers);
    }

    const auto decode = [&](std::span<uint8_t> target) {
        charls_jpegls_errc error{};
        const Scan scan = Decode_Whole(context, *charls, source, target, error);
        if (scan == Scan::Failed) return succeeds(error);
        if (!has_end_marker) return Report_Damaged(context, "JPEG-LS", No_End_Marker);
        if (scan == Scan::Stray_Bytes_Skipped) {
            Report_Warning(context, "JPEG-LS: stray bytes before the end marker were skipped");
        }
        return true;
    };
    if (layout.samples == 1 || interleave != charls_interleave_mode::none) return decode(pixels);

    auto planes = Allocate_Buffer(context, "planes", {pixels.size()}, Buffer::Fill::None);
    if (!planes || !decode(planes->writable())) return false;
    Interleave(*planes, layout, pixels);
    return true;
}

}  // namespace pelm
