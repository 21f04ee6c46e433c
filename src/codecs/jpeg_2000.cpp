// JPEG-2000, through OpenJPEG.

#include <openjpeg.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "codecs/decoders.h"
#include "foundation/allocate.h"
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

bool Covers(const opj_image_t& image, const Frame_Layout& layout) {
    if (image.x1 - image.x0 != layout.columns || image.y1 - image.y0 != layout.rows) return false;
    return image.numcomps >= layout.samples &&
           std::all_of(image.comps, image.comps + layout.samples, [](const opj_image_comp_t& component) {
               return component.data && component.w > 0 && component.h > 0 && component.dx > 0 && component.dy > 0;
           });
}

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

Owned<opj_image_t> Decode(const Bytes& bytes, const Frame_Layout& layout, First_Error& error) {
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
    // Its threads come out of the pool's share, so that frames decoding side by side leave it none.
    const size_t threads = std::min(layout.sample_count() / Samples_Per_Thread, Spare_Threads());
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
    First_Error error;
    const Owned<opj_image_t> image = Decode(stream, layout, error);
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
