// From an image in memory to the bitmap that the screen gets.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bounds.h"
#include "image/range.h"
#include "image/reader.h"
#include "loading.h"
#include "support/dicom_builder.h"
#include "support/message_log.h"
#include "support/scoped.h"
#include "support/streams.h"
#include "support/temp_dir.h"
#include "viewer/bitmap.h"
#include "viewer/load_progress.h"
#include "viewer/session.h"

namespace pelm::bench {
namespace {

constexpr int Side = 512;

Image_Header Noisy_Image(uint16_t bits_stored) {
    Image_Header ima;
    ima.x = ima.y = Side;
    ima.g2.pix_type = Pixel_Type::Int16;
    Image_Set_Bits(ima, 16, bits_stored, true);
    ima.data = Buffer(sizeof(int16_t) * Side * Side);
    std::minstd_rand random;
    for (int16_t& pixel : ima.data.writable<int16_t>()) pixel = static_cast<int16_t>(random() % 3000 - 1000);
    Image_Image_Min_Max(nullptr, ima, Image_Scan_Range(ima));
    return ima;
}

void Copy_Pixels(benchmark::State& state) {
    const Image_Header ima = Noisy_Image(16);
    std::vector<uint8_t> copy(ima.data.size());
    for ([[maybe_unused]] auto _ : state) {
        std::memcpy(copy.data(), ima.data.samples().data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Copy_Pixels);

/// The argument is the number of bits stored.
void Map_To_Bitmap(benchmark::State& state) {
    const Image_Header ima = Noisy_Image(static_cast<uint16_t>(state.range(0)));
    Bitmap bitmap;
    for ([[maybe_unused]] auto _ : state) {
        bitmap.Map(nullptr, ima, {-160, 240});
        benchmark::DoNotOptimize(bitmap.greys.data());
    }
}
BENCHMARK(Map_To_Bitmap)->Arg(16)->Arg(12);

/// The argument is the number of images loaded. They share their pixels, so that the processor's caches play no part.
void Next_Image(benchmark::State& state) {
    const test::Message_Log log;
    Session session;
    session.Add(Header_List(state.range(0), Noisy_Image(16)));
    session.Finish_Loading(nullptr);
    Bitmap bitmap;
    session.on_change = [&] {
        bitmap.Map(nullptr, *session.Image(), session.Grey_Window());
        benchmark::DoNotOptimize(session.Grey_Limits());
        benchmark::DoNotOptimize(Overlay_Text(*session.Image(), Overlay_Page::Series_Geometry));
    };
    for ([[maybe_unused]] auto _ : state) {
        session.Go_To(static_cast<int64_t>((session.Current() + 1) % session.Count()));
    }
}
BENCHMARK(Next_Image)->Arg(8)->Arg(8000);

/// Many small frames, where the progress of a load is told most often for the work done.
const std::string& Small_Frames_Path() {
    static const test::Temp_Dir folder;
    static const std::string path = [] {
        constexpr int Frames = 8000, Side = 32;
        const test::Test_Frame frame = test::Noisy_Frame({Side, Side, 1, 16, 12, true}, 8);
        const std::vector<test::DICOM_Builder::Byte_Run> fragments(Frames, test::Encode_RLE(frame));
        const auto file = test::DICOM_Image(Side, Side, Frames).bits(16, 12, true).fragments(fragments);
        return folder.Write("small-frames.dcm", file.File(test::Syntax::RLE).content());
    }();
    return path;
}

void Load_Small_Frames(benchmark::State& state) { Measure_Load(state, Small_Frames_Path(), 8000); }
BENCHMARK(Load_Small_Frames)->Unit(benchmark::kMillisecond)->UseRealTime();

/// As the viewer loads it, telling its progress as it goes.
void Load_Small_Frames_With_Progress(benchmark::State& state) {
    static Load_Progress progress;
    const test::Scoped step(Progress_Hook, [](float steps) { progress.Step(steps); });
    const test::Scoped range(Progress_Range_Hook, [](int steps) { progress.Range(steps); });
    const test::Scoped images(Progress_Images_Hook, [](int64_t before, int64_t reading, int64_t total) {
        progress.Images(before, reading, total);
    });
    progress.Restart();
    Measure_Load(state, Small_Frames_Path(), 8000);
    if (progress.Fraction() != 1.0) state.SkipWithError("the progress did not reach the end");
}
BENCHMARK(Load_Small_Frames_With_Progress)->Unit(benchmark::kMillisecond)->UseRealTime();

const Ratio Progress("8000 small frames: load with its progress told over without", "Load_Small_Frames_With_Progress",
                     "Load_Small_Frames", 1.05);
const Ratio Mapping("mapping 16 bits to the bitmap / copying the pixels", "Map_To_Bitmap/16", "Copy_Pixels", 10);
const Ratio Masked_Mapping("the same with 12 bits stored", "Map_To_Bitmap/12", "Copy_Pixels", 10);
const Ratio Paging("next image among 8000 / among 8", "Next_Image/8000", "Next_Image/8", 1.2);

}  // namespace
}  // namespace pelm::bench
