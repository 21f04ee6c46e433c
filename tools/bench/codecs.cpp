// Compressed DICOM files of 100 noisy 16-bit frames, from the file to the images: on one thread, on eight, and on what
// the hardware gives.

#include <charls/charls.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <thread>

#include "bounds.h"
#include "convert/load.h"
#include "foundation/parallel.h"
#include "loading.h"
#include "platform/file.h"
#include "platform/memory.h"
#include "support/dicom_builder.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace pelm::bench {
namespace {

using test::Stream;
using test::Test_Frame;

constexpr unsigned Frame_Count = 100;
constexpr Frame_Layout Layout{512, 512, 1, 16, 16};
constexpr int Noise_Bits = 7;

/// The frames in one encoding, and the file that holds them.
struct Series {
    Series(std::string_view syntax, Stream (*encode)(const Test_Frame&), unsigned count = Frame_Count,
           const Frame_Layout& layout = Layout)
        : count(count) {
        for (unsigned i = 0; i < count; ++i) frames.push_back(encode(test::Noisy_Frame(layout, Noise_Bits, i)));
        auto data_set = test::DICOM_Image(layout.columns, layout.rows, static_cast<int>(count)).bits(16, 16);
        if (syntax == test::Syntax::Explicit_Little) {
            Stream pixels;
            for (const Stream& frame : frames) pixels.insert(pixels.end(), frame.begin(), frame.end());
            data_set.raw(0x7FE00010, VR::OW, std::move(pixels));
        } else {
            data_set.fragments(frames);
        }
        path = folder.Write("series.dcm", data_set.File(syntax).content());
    }

    unsigned count;
    std::vector<Stream> frames;
    test::Temp_Dir folder;
    std::string path;
};

const Series& Plain() {
    static const Series series(test::Syntax::Explicit_Little, [](const Test_Frame& frame) { return frame.Plain(); });
    return series;
}

const Series& RLE() {
    static const Series series(test::Syntax::RLE, test::Encode_RLE);
    return series;
}

const Series& JPEG_Lossless() {
    static const Series series(test::Syntax::JPEG_Lossless,
                               [](const Test_Frame& frame) { return Encode_JPEG_Lossless(frame); });
    return series;
}

const Series& JPEG_LS() {
    static const Series series(test::Syntax::JPEG_LS, [](const Test_Frame& frame) { return Encode_JPEG_LS(frame); });
    return series;
}

const Series& JPEG_2000() {
    static const Series series(test::Syntax::JPEG_2000,
                               [](const Test_Frame& frame) { return Encode_JPEG_2000(frame); });
    return series;
}

void Load_Series(benchmark::State& state, const Series& (*series)()) {
    Measure_Load(state, series().path, Frame_Count);
}

/// The least that a load of a compressed file costs: reading it into new memory and filling new memory of the size
/// of its pixels, both in the fastest way that the system gives.
void Read_And_Fill(benchmark::State& state, const Series& (*series)()) {
    const std::string& path = series().path;
    for (auto _ : state) {
        Start_With_New_Memory(state);
        const File file = File::Open(path, File::Mode::Read).value();
        Buffer bytes(file.Size(), Buffer::Fill::None);
        Prefault_Memory(bytes.writable());
        if (file.Read_At(0, bytes.writable()) != bytes.size()) return state.SkipWithError("short read");
        Buffer pixels(size_t{Frame_Count} * Layout.size(), Buffer::Fill::None);
        Prefault_Memory(pixels.writable());
        std::ranges::fill(pixels.writable(), bytes.samples()[bytes.size() / 2]);
        benchmark::DoNotOptimize(pixels.samples().data());
    }
}
BENCHMARK_CAPTURE(Read_And_Fill, RLE, RLE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Read_And_Fill, JPEG_lossless, JPEG_Lossless)->Unit(benchmark::kMillisecond)->UseRealTime();

// Many small frames, where what is read ahead of the decoders would count if it had no bound.
constexpr unsigned Many_Frames = 2000;
constexpr Frame_Layout Small_Layout{128, 128, 1, 16, 16};

const Series& Many_JPEG_LS() {
    static const Series series(
        test::Syntax::JPEG_LS, [](const Test_Frame& frame) { return Encode_JPEG_LS(frame); }, Many_Frames,
        Small_Layout);
    return series;
}

const Series& Many_JPEG_2000() {
    static const Series series(
        test::Syntax::JPEG_2000, [](const Test_Frame& frame) { return Encode_JPEG_2000(frame); }, Many_Frames,
        Small_Layout);
    return series;
}

/// The counter "all_over_one": the peak memory of a load on all threads over that on one.
void Peak_On_All_Threads(benchmark::State& state, const Series& (*series)()) {
    const Series& measured = series();
    const auto peak_on = [&measured](size_t threads) {
        Set_Pool_Threads(threads);
        const int64_t peak = Peak_Memory([&] {
            if (Image_Load_File(nullptr, measured.path).images.size() != measured.count) std::abort();
        });
        Set_Pool_Threads(0);
        return static_cast<double>(peak);
    };
    double ratio = 0;
    for (auto _ : state) ratio = peak_on(0) / peak_on(1);
    state.counters["all_over_one"] = ratio;
}
BENCHMARK_CAPTURE(Peak_On_All_Threads, JPEG_LS, Many_JPEG_LS)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Peak_On_All_Threads, JPEG_2000, Many_JPEG_2000)->Iterations(1)->Unit(benchmark::kMillisecond);

const Counter_Bound Peak_Bounds[] = {
    {"JPEG-LS: peak memory of many frames on all threads over one", "Peak_On_All_Threads/JPEG_LS", "all_over_one",
     1.05},
    {"JPEG-2000: peak memory of many frames on all threads over one", "Peak_On_All_Threads/JPEG_2000", "all_over_one",
     1.05},
};

/// With the frame pool held to `threads`, the decoders' own threads included.
void Load_Series_On(benchmark::State& state, size_t threads, const Series& (*series)()) {
    Set_Pool_Threads(threads);
    Measure_Load(state, series().path, Frame_Count);
    Set_Pool_Threads(0);
}

void Load_Series_One_Thread(benchmark::State& state, const Series& (*series)()) { Load_Series_On(state, 1, series); }
void Load_Series_Eight_Threads(benchmark::State& state, const Series& (*series)()) { Load_Series_On(state, 8, series); }

#define SERIES_BENCHMARKS(function)                                                                          \
    BENCHMARK_CAPTURE(function, RLE, RLE)->Unit(benchmark::kMillisecond)->UseRealTime();                     \
    BENCHMARK_CAPTURE(function, JPEG_lossless, JPEG_Lossless)->Unit(benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE(function, JPEG_LS, JPEG_LS)->Unit(benchmark::kMillisecond)->UseRealTime();             \
    BENCHMARK_CAPTURE(function, JPEG_2000, JPEG_2000)->Unit(benchmark::kMillisecond)->UseRealTime()

BENCHMARK_CAPTURE(Load_Series, plain, Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
SERIES_BENCHMARKS(Load_Series);
SERIES_BENCHMARKS(Load_Series_One_Thread);
SERIES_BENCHMARKS(Load_Series_Eight_Threads);

/// The library alone, from streams in memory into new memory.
void Bare_CharLS(benchmark::State& state) {
    const Series& series = JPEG_LS();
    for (auto _ : state) {
        const auto pixels = std::make_unique_for_overwrite<uint8_t[]>(Frame_Count * Layout.size());
        for (size_t i = 0; i < Frame_Count; ++i) {
            charls::jpegls_decoder(series.frames[i], true).decode(&pixels[i * Layout.size()], Layout.size());
        }
    }
}
BENCHMARK(Bare_CharLS)->Unit(benchmark::kMillisecond)->UseRealTime();

bool Decode_With_OpenJPEG(const std::string& path) {
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_TRUE);
    opj_codec_t* codec = opj_create_decompress(OPJ_CODEC_J2K);
    opj_image_t* image = nullptr;
    const bool done = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) &&
                      opj_decode(codec, stream, image);
    opj_image_destroy(image);
    opj_destroy_codec(codec);
    opj_stream_destroy(stream);
    return done;
}

/// The library as it comes, which is on one thread.
void Bare_OpenJPEG(benchmark::State& state) {
    const test::Temp_Dir folder;
    std::vector<std::string> paths;
    for (const Stream& frame : JPEG_2000().frames) paths.push_back(folder.Write(std::to_string(paths.size()), frame));
    for (auto _ : state) {
        for (const std::string& path : paths) {
            if (!Decode_With_OpenJPEG(path)) return state.SkipWithError("a frame did not decode");
        }
    }
}
BENCHMARK(Bare_OpenJPEG)->Unit(benchmark::kMillisecond)->UseRealTime();

const Ratio Bounds[] = {
    {"RLE: load over reading the file and filling its pixels", "Load_Series/RLE", "Read_And_Fill/RLE", 1.4},
    {"lossless JPEG: load over reading the file and filling its pixels", "Load_Series/JPEG_lossless",
     "Read_And_Fill/JPEG_lossless", 1.6},
    // On one thread, as on a machine of one core.
    {"JPEG-LS: load on one thread over the bare library", "Load_Series_One_Thread/JPEG_LS", "Bare_CharLS", 1.1},
    {"JPEG-2000: load on one thread over the bare library", "Load_Series_One_Thread/JPEG_2000", "Bare_OpenJPEG", 1.1},
    {"lossless JPEG: load on one thread over JPEG-LS", "Load_Series_One_Thread/JPEG_lossless",
     "Load_Series_One_Thread/JPEG_LS", 0.4},
    {"RLE: load on one thread over the plain file", "Load_Series_One_Thread/RLE", "Load_Series/plain", 1.7},
};

// Eight threads pay only on a machine that runs eight at once.
[[maybe_unused]] const bool Has_Eight_Cores = [] {
    if (std::thread::hardware_concurrency() < 8) return false;
    [[maybe_unused]] static const Ratio pool_bounds[] = {
        {"JPEG-LS: load on eight threads over one", "Load_Series_Eight_Threads/JPEG_LS",
         "Load_Series_One_Thread/JPEG_LS", 0.3},
        {"lossless JPEG: load on eight threads over one", "Load_Series_Eight_Threads/JPEG_lossless",
         "Load_Series_One_Thread/JPEG_lossless", 0.4},
        {"RLE: load on eight threads over one", "Load_Series_Eight_Threads/RLE", "Load_Series_One_Thread/RLE", 0.4},
        {"JPEG-2000: load on eight threads over one", "Load_Series_Eight_Threads/JPEG_2000",
         "Load_Series_One_Thread/JPEG_2000", 0.6},
    };
    return true;
}();

}  // namespace
}  // namespace pelm::bench
