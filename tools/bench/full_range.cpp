// A native volume whose 16-bit values cover the whole range, beside its twin at 12 bits. The wide one makes the
// coherence repair measure every other reading, which must cost neither a copy of the pixels nor many passes.

#include "bounds.h"
#include "convert/load.h"
#include "loading.h"
#include "support/dicom_builder.h"
#include "support/temp_dir.h"

namespace pelm::bench {
namespace {

constexpr int Slices = Volume_Slices / 4;

/// Unsigned noise over all 16 bits, or the same noise cut to its top `bits`.
std::string Noise_File(const test::Temp_Dir& folder, int bits) {
    std::vector<uint8_t> bytes(size_t{Volume_Side} * Volume_Side * Slices * sizeof(uint16_t));
    const std::span words(reinterpret_cast<uint16_t*>(bytes.data()), bytes.size() / sizeof(uint16_t));
    uint32_t seed = 7;
    for (uint16_t& word : words) {
        seed = seed * 1'664'525 + 1'013'904'223;
        word = static_cast<uint16_t>(seed >> (32 - bits));
    }
    auto image = test::DICOM_Image(Volume_Side, Volume_Side, Slices).bits(16, bits, false);
    const auto file = image.text(0x00080060, VR::CS, "XA").raw(Pixel_Data_Tag, VR::OW, std::move(bytes)).File();
    return folder.Write("noise_" + std::to_string(bits) + ".dcm", file.content());
}

struct Noise_Files {
    static const Noise_Files& Get() {
        static const Noise_Files files;
        return files;
    }

    test::Temp_Dir folder;
    std::string full = Noise_File(folder, 16);
    std::string twin = Noise_File(folder, 12);
};

int64_t Load_Peak(const std::string& path) {
    return Peak_Memory([&] { Image_Load_File(nullptr, path); });
}

void Load_Full_Range_Volume(benchmark::State& state) {
    const Noise_Files& files = Noise_Files::Get();
    Measure_Load(state, files.full, Slices);
    state.counters["peak_over_twin"] =
        static_cast<double>(Load_Peak(files.full)) / static_cast<double>(Load_Peak(files.twin));
}
BENCHMARK(Load_Full_Range_Volume)->Unit(benchmark::kMillisecond)->UseRealTime();

void Load_12_Bit_Twin(benchmark::State& state) { Measure_Load(state, Noise_Files::Get().twin, Slices); }
BENCHMARK(Load_12_Bit_Twin)->Unit(benchmark::kMillisecond)->UseRealTime();

const Ratio Time("full-range 16-bit volume: load over its 12-bit twin", "Load_Full_Range_Volume", "Load_12_Bit_Twin",
                 1.5);
const Counter_Bound Memory("full-range 16-bit volume: peak memory over its 12-bit twin's", "Load_Full_Range_Volume",
                           "peak_over_twin", 1.1);

}  // namespace
}  // namespace pelm::bench
