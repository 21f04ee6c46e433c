#include "loading.h"

#include <malloc.h>

#include <algorithm>

#include "bounds.h"
#include "convert/load.h"
#include "platform/file.h"
#include "support/file_builder.h"
#include "support/temp_dir.h"

namespace pelm::bench {

std::vector<uint8_t> Volume_Pixels() {
    std::vector<uint8_t> bytes(size_t{Volume_Side} * Volume_Side * Volume_Slices * sizeof(int16_t));
    const std::span pixels(reinterpret_cast<int16_t*>(bytes.data()), bytes.size() / sizeof(int16_t));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<int16_t>(static_cast<int>(i % 4093) - 1024);
    return bytes;
}

void Start_With_New_Memory(benchmark::State& state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

void Measure_Load(benchmark::State& state, const std::string& path, size_t image_count) {
    int64_t pixel_bytes = 0;
    for (auto _ : state) {
        Start_With_New_Memory(state);
        const Header_List images = Image_Load_File(nullptr, path).images;
        if (images.size() != image_count) return state.SkipWithError("the file did not give its images");
        pixel_bytes = std::ssize(images) * std::ssize(images.front().data);
    }
    state.SetBytesProcessed(state.iterations() * pixel_bytes);
    const int64_t peak = Peak_Memory([&] { Image_Load_File(nullptr, path); });
    state.counters["peak_over_pixels"] = static_cast<double>(peak) / static_cast<double>(pixel_bytes);
}

void Read_And_Scan(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        Start_With_New_Memory(state);
        const File file = File::Open(path, File::Mode::Read).value();
        Buffer buffer(file.Size(), Buffer::Fill::None);
        if (file.Read_At(0, buffer.writable()) != buffer.size()) return state.SkipWithError("short read");
        int16_t low = INT16_MAX;
        int16_t high = INT16_MIN;
        for (const int16_t value : buffer.samples<int16_t>()) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
        benchmark::DoNotOptimize(high - low);
        state.SetBytesProcessed(state.bytes_processed() + file.Size());
    }
}

namespace {

/// As an Analyze pair, whose rows are stored bottom up.
struct Plain_Volume {
    static const Plain_Volume& Get() {
        static const Plain_Volume volume;
        return volume;
    }

    static test::File_Builder Header() {
        constexpr int Size = 348, Signed_Short = 4;
        return test::File_Builder(Byte_Order::Little, Size)
            .i32(0, Size)
            .text(38, "r")
            .words(40, {4, Volume_Side, Volume_Side, Volume_Slices, 1})
            .words(70, {Signed_Short, 16});
    }

    test::Temp_Dir folder;
    std::string header = folder.Write("volume.hdr", Header().content());
    std::string pixels = folder.Write("volume.img", Volume_Pixels());
};

void Read_And_Scan_Volume(benchmark::State& state) { Read_And_Scan(state, Plain_Volume::Get().pixels); }
BENCHMARK(Read_And_Scan_Volume)->Unit(benchmark::kMillisecond)->UseRealTime();

void Load_Plain_Volume(benchmark::State& state) { Measure_Load(state, Plain_Volume::Get().header, Volume_Slices); }
BENCHMARK(Load_Plain_Volume)->Unit(benchmark::kMillisecond)->UseRealTime();

const Ratio Time("plain volume: load over read and scan", "Load_Plain_Volume", "Read_And_Scan_Volume", 1.3);
const Counter_Bound Memory("plain volume: peak memory over its size", "Load_Plain_Volume", "peak_over_pixels", 1.2);

}  // namespace
}  // namespace pelm::bench
