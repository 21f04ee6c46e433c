// JPEG-2000, through OpenJPEG.

#include <openjpeg.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "codecs/decoders.h"
#include "foundation/allocate.h"
#include "foundation/format.h"
#include "foundation/parallel.h"

namespace pelm {
namespace {

/// Starting threads costs more than it saves on smaller frames.
constexpr size_t Samples_Per_Thread = 128 * 128;
constexpr size_t Stream_Buffer_Size = 64 * 1024;

template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

/// The stream as the library reads it.
struct Source {
    std::span<const uint8_t> bytes;
    size_t position = 0;

    static OPJ_SIZE_T Read(void* target, OPJ_SIZE_T count, void* self) {
        Source& source = *static_cast<Source*>(self);
        count = std::min(count, source.bytes.size() - source.position);
        if (count == 0) return static_cast<OPJ_SIZE_T>(-1);
        std::memcpy(target, &source.bytes[source.position], count);
        source.position += count;
        return count;
    }

    static OPJ_BOOL Seek(OPJ_OFF_T position, void* self) {
        Source& source = *static_cast<Source*>(self);
        if (position < 0 || static_cast<size_t>(position) > source.bytes.size()) return OPJ_FALSE;
        source.position = static_cast<size_t>(position);
        return OPJ_TRUE;
    }

    static OPJ_OFF_T Skip(OPJ_OFF_T count, void* self) {
        const size_t position = static_cast<Source*>(self)->position + static_cast<size_t>(count);
        return Seek(static_cast<OPJ_OFF_T>(position), self) ? count : -1;
    }

    Owned<opj_stream_t> Open() {
        Owned<opj_stream_t> stream(opj_stream_create(Stream_Buffer_Size, OPJ_TRUE), opj_stream_destroy);
        if (!stream) return stream;
        opj_stream_set_user_data(stream.get(), this, nullptr);
        opj_stream_set_user_data_length(stream.get(), bytes.size());
        opj_stream_set_read_function(stream.get(), Read);
        opj_stream_set_seek_function(stream.get(), Seek);
        opj_stream_set_skip_function(stream.get(), Skip);
        return stream;
    }
};

/// The library's first error, which may come from one of its threads.
struct First_Error {
    std::mutex lock;
    std::string text;

    static void Keep(const char* message, void* self) {
        First_Error& error = *static_cast<First_Error*>(self);
        const std::lock_guard guard(error.lock);
        if (error.text.empty()) error.text.assign(message, std::strcspn(message, "\n"));
    }
};

/// The library's words when memory is refused, which are no sign of damage.
bool Is_Memory_Failure(std::string_view error) {
    return error.find("memory") != error.npos || error.find("exceeds system limits") != error.npos;
}

bool Covers(const opj_image_t& image, const Frame_Layout& layout) {
    if (image.x1 - image.x0 != layout.columns || image.y1 - image.y0 != layout.rows) return false;
    return image.numcomps >= layout.samples &&
           std::all_of(image.comps, image.comps + layout.samples, [](const opj_image_comp_t& component) {
               return component.data && component.w > 0 && component.h > 0 && component.dx > 0 && component.dy > 0;
           });
}

// ---- Marker codes in the coded data ----

// The library's decoder of high-throughput code blocks asserts that a byte FF at the start of a MEL segment is followed
// by one of at most 8F, and ends the program where a damaged stream has one. The standard keeps every two-byte value
// from FF90 up out of a tile-part's coded data, bar the SOP and EPH markers, so such streams are refused beforehand.

constexpr uint8_t High_Throughput_Blocks = 0x40;  ///< in the code-block style of COD and COC

/// The codestream in a JP2 file, or the stream itself.
std::span<const uint8_t> Code_Stream_Of(std::span<const uint8_t> file) {
    const auto u32 = [&](size_t at) {
        return uint32_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
    };
    if (file.size() < 2 || file[0] != 0xFF || file[1] != 0x4F) {
        for (size_t at = 0; at + 8 <= file.size();) {
            uint64_t length = u32(at);
            size_t head = 8;
            if (length == 1 && at + 16 <= file.size()) {
                length = uint64_t{u32(at + 8)} << 32 | u32(at + 12);
                head = 16;
            }
            if (length == 0 || length > file.size() - at) length = file.size() - at;
            if (length < head) break;
            if (std::memcmp(&file[at + 4], "jp2c", 4) == 0) return file.subspan(at + head, length - head);
            at += length;
        }
        return {};
    }
    return file;
}

class Coded_Data_Check {
public:
    /// Trailing bytes after the end marker are no tile's.
    explicit Coded_Data_Check(std::span<const uint8_t> stream) : stream_(stream) {
        const std::string_view text(reinterpret_cast<const char*>(stream.data()), stream.size());
        end_ = std::min(text.rfind("\xFF\xD9"), stream.size());
    }

    /// Where a marker code lies in the coded data of a stream with high-throughput code blocks.
    std::optional<size_t> Stray_Marker() {
        size_t at = Marker_Segments(2);
        while (at + 1 < end_) {
            if (!Is(at, 0xFF90) || !Is(at + 2, 10) || at + 12 > end_) {
                // The decoder may still look here for code blocks.
                Scan(at, end_, nullptr);
                break;
            }
            const size_t tile = U16(at + 4);
            const uint32_t length = U32(at + 6);
            const size_t end = length == 0 || length > end_ - at ? end_ : at + length;
            const size_t data = Marker_Segments(at + 12);
            if (data + 2 > end || !Is(data, 0xFF93)) {
                Scan(std::min(data, end), end_, nullptr);
                break;
            }
            Scan(data + 2, end, &tile_ended_on_ff_[tile]);
            at = end;
        }
        return high_throughput_ ? stray_ : std::nullopt;
    }

private:
    uint16_t U16(size_t at) const { return static_cast<uint16_t>(stream_[at] << 8 | stream_[at + 1]); }
    uint32_t U32(size_t at) const { return uint32_t{U16(at)} << 16 | U16(at + 2); }
    bool Is(size_t at, uint16_t value) const { return at + 2 <= stream_.size() && U16(at) == value; }

    /// Reads the marker segments of a header from `at`, and gives where they end: at SOT, SOD or what is not one.
    size_t Marker_Segments(size_t at) {
        constexpr uint16_t CAP = 0xFF50, SIZ = 0xFF51, COD = 0xFF52, COC = 0xFF53;
        while (at + 4 <= stream_.size() && stream_[at] == 0xFF && stream_[at + 1] < 0x90) {
            const uint16_t marker = U16(at);
            const size_t length = U16(at + 2);
            if (length < 2 || at + 2 + length > stream_.size()) break;
            const std::span<const uint8_t> body = stream_.subspan(at + 4, length - 2);
            if (marker == CAP) high_throughput_ = true;
            if (marker == SIZ && body.size() >= 36) wide_component_numbers_ = U16(at + 4 + 34) > 256;
            if (marker == COD && body.size() >= 9) high_throughput_ |= (body[8] & High_Throughput_Blocks) != 0;
            const size_t style_at = wide_component_numbers_ ? 5 : 4;
            if (marker == COC && body.size() > style_at) {
                high_throughput_ |= (body[style_at] & High_Throughput_Blocks) != 0;
            }
            at += 2 + length;
        }
        return at;
    }

    /// Keeps the first marker code in [from, end) that is not SOP or EPH. The tile-parts of a tile are decoded as one
    /// run of bytes, so a tile-part that ends with FF meets the first byte of the tile's next.
    void Scan(size_t from, size_t end, bool* ended_on_ff) {
        if (stray_ || from >= end) return;
        if (ended_on_ff && std::exchange(*ended_on_ff, false) && stream_[from] > 0x8F) stray_ = from - 1;
        for (size_t at = from; !stray_ && at + 1 < end; ++at) {
            if (stream_[at] != 0xFF || stream_[at + 1] <= 0x8F) continue;
            if (Is(at, 0xFF91) && Is(at + 2, 4) && at + 6 <= end) {
                at += 5;
            } else if (!Is(at, 0xFF92)) {
                stray_ = at;
            }
        }
        if (ended_on_ff) *ended_on_ff = stream_[end - 1] == 0xFF;
    }

    std::span<const uint8_t> stream_;
    size_t end_;
    bool high_throughput_ = false;
    bool wide_component_numbers_ = false;
    std::array<bool, 65536> tile_ended_on_ff_{};
    std::optional<size_t> stray_;
};

/// A subsampled value covers several pixels.
template <class Sample>
void Store_Component(const opj_image_comp_t& component, const Frame_Layout& layout, Sample* out) {
    // Signed values become the bit patterns of the stream's precision, whose sign the caller extends.
    const auto mask = static_cast<int32_t>(layout.bits_stored >= 32 ? UINT32_MAX : (1U << layout.bits_stored) - 1);
    const size_t step = layout.samples;
    const size_t columns = layout.columns;
    for (size_t y = 0; y < layout.rows; ++y, out += columns * step) {
        const int32_t* const row = component.data + std::min<size_t>(y / component.dy, component.h - 1) * component.w;
        if (component.w == columns) {
            for (size_t x = 0; x < columns; ++x) out[x * step] = static_cast<Sample>(row[x] & mask);
            continue;
        }
        for (size_t x = 0; x < columns; ++x) {
            out[x * step] = static_cast<Sample>(row[std::min<size_t>(x / component.dx, component.w - 1)] & mask);
        }
    }
}

Owned<opj_image_t> Decode(const Bytes& bytes, const Frame_Layout& layout, size_t threads, First_Error& error) {
    Owned<opj_image_t> image(nullptr, opj_image_destroy);
    const bool boxed = Stream_Kind_Of(bytes) == Stream_Kind::JPEG_2000_File;
    Source source{bytes.span()};
    const Owned<opj_stream_t> stream = source.Open();
    const Owned<opj_codec_t> codec(opj_create_decompress(boxed ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K), opj_destroy_codec);
    if (!stream || !codec) return image;
    opj_set_error_handler(codec.get(), First_Error::Keep, &error);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (layout.samples == 1 && Stream_Describe(bytes).indices) {
        parameters.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
    }
    if (!opj_setup_decoder(codec.get(), &parameters)) return image;
    if (threads > 1) opj_codec_set_threads(codec.get(), static_cast<int>(threads));

    opj_image_t* header = nullptr;
    const bool has_header = opj_read_header(stream.get(), codec.get(), &header);
    image.reset(header);
    if (!has_header || !opj_decode(codec.get(), stream.get(), image.get())) image.reset();
    return image;
}

}  // namespace

bool JPEG_2000_Decode(Window_Handle context, const Bytes& stream, const Frame_Layout& layout,
                      std::span<uint8_t> pixels) {
    // The library holds every sample in 32 bits, and a blank image of any size takes only a few bytes of stream.
    if (!Checked_Count(context, "image", {layout.sample_count()}, sizeof(OPJ_INT32))) return false;
    if (const auto stray = Coded_Data_Check(Code_Stream_Of(stream.span())).Stray_Marker()) {
        const std::string where =
            String_Format("a marker code inside the coded data, at byte %zu of the code stream", *stray);
        return Report_Damaged(context, "JPEG-2000", where.c_str());
    }
    // Its threads come out of the pool's share, so that frames decoding side by side leave it none.
    const size_t threads = std::min(layout.sample_count() / Samples_Per_Thread, Spare_Threads());
    First_Error threaded;
    Owned<opj_image_t> image = Decode(stream, layout, threads, threaded);
    // Under a limit of address space the library's threads may fail where one thread alone, needing less, succeeds.
    First_Error alone;
    const bool again = threads > 1 && (!image || !threaded.text.empty());
    if (again) {
        image.reset();
        image = Decode(stream, layout, 1, alone);
    }
    const First_Error& error = again ? alone : threaded;
    if (!image && Is_Memory_Failure(error.text)) {
        Report_Memory_Error(context, "JPEG-2000 image", static_cast<int64_t>(layout.sample_count()), sizeof(OPJ_INT32));
        return false;
    }
    if (!image || !error.text.empty()) {
        return Report_Damaged(context, "JPEG-2000", error.text.empty() ? "it does not decode" : error.text.c_str());
    }
    if (!Covers(*image, layout)) return Report_Damaged(context, "JPEG-2000", Two_Headers);

    With_Samples(layout, pixels, [&](auto samples) {
        for (size_t i = 0; i < layout.samples; ++i) Store_Component(image->comps[i], layout, &samples[i]);
    });
    return true;
}

}  // namespace pelm
