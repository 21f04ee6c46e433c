#include "support/streams.h"

#define ZLIB_CONST
#include <charls/charls.h>
#include <openjpeg.h>
#include <zlib.h>

#include <algorithm>
#include <random>

#include "support/file_builder.h"
#include "support/temp_dir.h"

namespace pelm::test {
namespace {

void Append_PackBits(std::span<const uint8_t> row, Stream& out) {
    const auto run_at = [&](size_t at) {
        size_t length = 1;
        while (length < 128 && at + length < row.size() && row[at + length] == row[at]) ++length;
        return length;
    };
    for (size_t at = 0; at < row.size();) {
        size_t length = run_at(at);
        if (length > 1) {
            out.insert(out.end(), {static_cast<uint8_t>(1 - length), row[at]});
        } else {
            while (length < 128 && at + length < row.size() && run_at(at + length) < 3) ++length;
            out.push_back(static_cast<uint8_t>(length - 1));
            out.insert(out.end(), &row[at], &row[at] + length);
        }
        at += length;
    }
}

}  // namespace

Stream Test_Frame::Plain() const {
    Stream bytes(layout.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        std::memcpy(&bytes[i * layout.sample_size()], &samples[i], layout.sample_size());
    }
    return bytes;
}

Test_Frame Noisy_Frame(const Frame_Layout& layout, int noise_bits, unsigned seed) {
    const int64_t range = int64_t{1} << layout.bits_stored;
    const int64_t noise = int64_t{1} << noise_bits;
    const int64_t slope = std::min(range - noise, range / 2);
    std::mt19937 random(seed);
    Test_Frame frame{layout};
    for (int y = 0; y < layout.rows; ++y) {
        for (int x = 0; x < layout.columns; ++x) {
            for (int c = 0; c < layout.samples; ++c) {
                const int place = (c == 1 ? layout.columns - x : x) + (c == 2 ? layout.rows - y : y);
                const int64_t value = slope * place / (layout.columns + layout.rows) + random() % noise;
                frame.samples.push_back(static_cast<int>(layout.is_signed ? value - range / 2 : value));
            }
        }
    }
    return frame;
}

Stream Encode_RLE(const Test_Frame& frame) {
    const Frame_Layout& layout = frame.layout;
    const size_t count = layout.samples * layout.sample_size();
    File_Builder file(Byte_Order::Little, 64);
    file.i32(0, static_cast<int64_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t shift = 8 * (layout.sample_size() - 1 - i % layout.sample_size());
        Stream segment;
        Stream row(layout.columns);
        for (size_t y = 0; y < layout.rows; ++y) {
            for (size_t x = 0; x < row.size(); ++x) {
                row[x] = static_cast<uint8_t>(frame.At(x, y, i / layout.sample_size()) >> shift);
            }
            Append_PackBits(row, segment);
        }
        segment.resize(segment.size() + segment.size() % 2);
        file.i32(4 + 4 * i, static_cast<int64_t>(file.size())).raw(File_Builder::End, segment);
    }
    return file.content();
}

Stream Encode_JPEG_LS(const Test_Frame& frame, bool interleaved) {
    const Frame_Layout& layout = frame.layout;
    Test_Frame source = frame;
    for (size_t i = 0; i < frame.samples.size(); ++i) {
        const size_t place = interleaved ? i : i % layout.samples * layout.pixel_count() + i / layout.samples;
        source.samples[place] = frame.samples[i] & ((1 << layout.bits_stored) - 1);
    }
    charls::jpegls_encoder encoder;
    encoder.frame_info({layout.columns, layout.rows, layout.bits_stored, layout.samples});
    if (interleaved && layout.samples > 1) encoder.interleave_mode(charls::interleave_mode::sample);
    Stream stream(2 * encoder.estimated_destination_size());
    stream.resize(encoder.destination(stream).encode(source.Plain()));
    return stream;
}

Stream Encode_JPEG_2000(const Test_Frame& frame, bool boxed, unsigned colour_step) {
    const Frame_Layout& layout = frame.layout;
    std::vector<opj_image_cmptparm_t> parts(layout.samples, {.dx = 1,
                                                             .dy = 1,
                                                             .w = layout.columns,
                                                             .h = layout.rows,
                                                             .prec = layout.bits_stored,
                                                             .sgnd = layout.is_signed});
    for (opj_image_cmptparm_t& part : std::span(parts).subspan(1)) {
        part.dx = part.dy = colour_step;
        part.w /= colour_step;
        part.h /= colour_step;
    }
    const bool colour = layout.samples >= 3;
    opj_image_t* image = opj_image_create(layout.samples, parts.data(), colour ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    image->x1 = layout.columns;
    image->y1 = layout.rows;
    for (size_t index = 0; index < layout.samples; ++index) {
        const opj_image_comp_t& part = image->comps[index];
        for (size_t i = 0; i < size_t{part.w} * part.h; ++i) {
            part.data[i] = frame.At(i % part.w * part.dx, i / part.w * part.dy, index);
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.numresolution = std::min<int>(6, std::bit_width(std::min(layout.columns, layout.rows)));
    parameters.tcp_mct = colour && colour_step == 1;
    parameters.tcp_numlayers = parameters.cp_disto_alloc = 1;

    const Temp_Dir folder;
    opj_codec_t* codec = opj_create_compress(boxed ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create_default_file_stream(folder.Path("stream").c_str(), OPJ_FALSE);
    const bool done = opj_setup_encoder(codec, &parameters, image) && opj_start_compress(codec, image, stream) &&
                      opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    const std::string bytes = done ? Read_Whole_File(folder.Path("stream")) : "";
    return {bytes.begin(), bytes.end()};
}

Stream Encode_Deflate(std::span<const uint8_t> bytes, Deflate_Wrapper wrapper) {
    constexpr int Window_Bits[] = {-MAX_WBITS, MAX_WBITS, MAX_WBITS + 16};
    z_stream state{};
    deflateInit2(&state, Z_DEFAULT_COMPRESSION, Z_DEFLATED, Window_Bits[To_Number(wrapper)], 8, Z_DEFAULT_STRATEGY);
    Stream stream(deflateBound(&state, bytes.size()));
    state.next_in = bytes.data();
    state.avail_in = static_cast<uInt>(bytes.size());
    state.next_out = stream.data();
    state.avail_out = static_cast<uInt>(stream.size());
    deflate(&state, Z_FINISH);
    stream.resize(state.total_out);
    deflateEnd(&state);
    return stream;
}

}  // namespace pelm::test
