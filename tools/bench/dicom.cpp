// Native DICOM files from the file to the images, and long sequences in the attribute library.

#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "bounds.h"
#include "convert/file_records.h"
#include "dicom/value_cleanup.h"
#include "dicom_reader/data_set.h"
#include "foundation/parallel.h"
#include "loading.h"
#include "platform/file.h"
#include "support/dicom_builder.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace pelm::bench {
namespace {

using test::DICOM_Builder;

constexpr int Enhanced_Side = 64;

const test::Temp_Dir& Folder() {
    static const test::Temp_Dir folder;
    return folder;
}

void Load_DICOM_Volume(benchmark::State& state) {
    static const std::string path = [] {
        DICOM_Builder image = test::DICOM_Image(Volume_Side, Volume_Side, Volume_Slices);
        return Folder().Write("plain.dcm", image.raw(Pixel_Data_Tag, VR::OW, Volume_Pixels()).File().content());
    }();
    Measure_Load(state, path, Volume_Slices);
}
BENCHMARK(Load_DICOM_Volume)->Unit(benchmark::kMillisecond)->UseRealTime();

/// With a position for each frame, but no pixels yet. Frames that `differ` have a window of their own, so that each
/// becomes a record of its own before its pixels are read.
DICOM_Builder Enhanced_Header(int frames, bool differ = false) {
    std::vector<DICOM_Builder> groups(frames);
    for (int frame = 0; frame < frames; ++frame) {
        groups[frame].sequence(0x00209113,
                               {DICOM_Builder().numbers(0x00200032, VR::DS, {-120.5, -98.25, frame * 0.625})});
        if (differ) {
            DICOM_Builder window;
            window.numbers(0x00281050, VR::DS, {40.0 + frame % 7}).numbers(0x00281051, VR::DS, {400});
            groups[frame].sequence(0x00289132, {std::move(window)});
        }
    }
    return test::DICOM_Image(Enhanced_Side, Enhanced_Side, frames).sequence(0x52009230, std::move(groups));
}

/// The plain enhanced file of that many frames.
const std::string& Enhanced_Path(int frames, bool differ = false) {
    static std::map<std::pair<int, bool>, std::string> paths;
    std::string& path = paths[{frames, differ}];
    if (path.empty()) {
        std::vector<uint8_t> pixels = Volume_Pixels();
        pixels.resize(sizeof(int16_t) * Enhanced_Side * Enhanced_Side * frames);
        const auto file = Enhanced_Header(frames, differ).raw(Pixel_Data_Tag, VR::OW, std::move(pixels)).File();
        path = Folder().Write(std::to_string(frames) + (differ ? "-differ.dcm" : ".dcm"), file.content());
    }
    return path;
}

void Load_Enhanced(benchmark::State& state) {
    const auto frames = static_cast<int>(state.range());
    Measure_Load(state, Enhanced_Path(frames), std::min(frames, 8000));
}
/// 16000 frames show their first 8000, and should cost no more than they do.
BENCHMARK(Load_Enhanced)->Arg(800)->Arg(8000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Each frame read and measured by itself, as a record of its own: thousands of loops too small for the pool. Both
/// loads then do the same work, so the bound leaves room for noise alone.
void Load_Enhanced_Differing(benchmark::State& state) { Measure_Load(state, Enhanced_Path(8000, true), 8000); }
BENCHMARK(Load_Enhanced_Differing)->Unit(benchmark::kMillisecond)->UseRealTime();

void Load_Enhanced_Differing_One_Thread(benchmark::State& state) {
    Set_Pool_Threads(1);
    Measure_Load(state, Enhanced_Path(8000, true), 8000);
    Set_Pool_Threads(0);
}
BENCHMARK(Load_Enhanced_Differing_One_Thread)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Frames as scanners write them: each with its own position, orientation and content, all alike otherwise.
const std::string& Enhanced_Groups_Path() {
    static const std::string path = [] {
        constexpr int Frames = 8000;
        std::vector<DICOM_Builder> groups(Frames);
        for (int frame = 0; frame < Frames; ++frame) {
            DICOM_Builder content;
            content.text(0x00189074, VR::DT, "20260101101010." + std::to_string(100000 + frame))
                .text(0x00209056, VR::SH, "1")
                .numbers(0x00209057, VR::UL, {frame + 1.0})
                .numbers(0x00209128, VR::UL, {1})
                .numbers(0x00209156, VR::US, {frame + 1.0})
                .numbers(0x00209157, VR::UL, {1, frame + 1.0});
            groups[frame]
                .sequence(0x00209111, {std::move(content)})
                .sequence(0x00209113, {DICOM_Builder().numbers(0x00200032, VR::DS, {-120.5, -98.25, frame * 0.625})})
                .sequence(0x00209116, {DICOM_Builder().numbers(0x00200037, VR::DS, {1, 0, 0, 0, 1, 0})});
        }
        std::vector<uint8_t> pixels = Volume_Pixels();
        pixels.resize(sizeof(int16_t) * Enhanced_Side * Enhanced_Side * Frames);
        const auto file = test::DICOM_Image(Enhanced_Side, Enhanced_Side, Frames)
                              .sequence(0x52009230, std::move(groups))
                              .raw(Pixel_Data_Tag, VR::OW, std::move(pixels))
                              .File();
        return Folder().Write("8000-groups.dcm", file.content());
    }();
    return path;
}

void Load_Enhanced_Groups(benchmark::State& state) {
    Set_Pool_Threads(static_cast<size_t>(state.range(0)));
    Measure_Load(state, Enhanced_Groups_Path(), 8000);
    Set_Pool_Threads(0);
}
BENCHMARK(Load_Enhanced_Groups)->Arg(1)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The floor of that load.
void Read_And_Scan_Enhanced_Groups(benchmark::State& state) { Read_And_Scan(state, Enhanced_Groups_Path()); }
BENCHMARK(Read_And_Scan_Enhanced_Groups)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The 8000 frames of the enhanced file compressed to RLE: many small frames, where waking the pool costs most.
const std::string& Enhanced_RLE_Path() {
    static const std::string path = [] {
        constexpr int Frames = 8000;
        const std::vector<uint8_t> pixels = Volume_Pixels();
        const Frame_Layout layout{Enhanced_Side, Enhanced_Side, 1, 16, 16, true};
        std::vector<DICOM_Builder::Byte_Run> fragments;
        for (size_t frame = 0; frame < Frames; ++frame) {
            test::Test_Frame samples{layout, std::vector<int>(layout.pixel_count())};
            const auto* values = reinterpret_cast<const int16_t*>(pixels.data()) + frame * layout.pixel_count();
            std::copy_n(values, layout.pixel_count(), samples.samples.begin());
            fragments.emplace_back(test::Encode_RLE(samples));
        }
        const auto file = Enhanced_Header(Frames).bits(16, 16, true).fragments(fragments).File(test::Syntax::RLE);
        return Folder().Write("8000-rle.dcm", file.content());
    }();
    return path;
}

/// Every thread of the process, the pool's included, runs only on the first two processors it may use while this
/// lives, as under taskset. The pool has first grown to all of them, as in a viewer whose processors are cut while it
/// runs, whichever benchmarks ran before.
class Two_Processors {
public:
    Two_Processors() {
        Parallel_For(Pool_Threads(), [](size_t) {});
        sched_getaffinity(0, sizeof all_, &all_);
        CPU_ZERO(&two_);
        for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&two_) < 2; ++cpu) {
            if (CPU_ISSET(cpu, &all_)) CPU_SET(cpu, &two_);
        }
        Set_For_Every_Thread(two_);
    }
    ~Two_Processors() { Set_For_Every_Thread(all_); }
    Two_Processors(const Two_Processors&) = delete;
    Two_Processors& operator=(const Two_Processors&) = delete;

private:
    static void Set_For_Every_Thread(const cpu_set_t& set) {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            sched_setaffinity(std::stoi(task.path().filename().string()), sizeof set, &set);
        }
    }

    cpu_set_t all_;
    cpu_set_t two_;
};

void Load_Enhanced_RLE(benchmark::State& state) { Measure_Load(state, Enhanced_RLE_Path(), 8000); }
BENCHMARK(Load_Enhanced_RLE)->Unit(benchmark::kMillisecond)->UseRealTime();

void Load_Enhanced_RLE_One_Thread(benchmark::State& state) {
    Set_Pool_Threads(1);
    Measure_Load(state, Enhanced_RLE_Path(), 8000);
    Set_Pool_Threads(0);
}
BENCHMARK(Load_Enhanced_RLE_One_Thread)->Unit(benchmark::kMillisecond)->UseRealTime();

/// With the pool as it comes on two processors.
void Load_Enhanced_RLE_Two_Processors(benchmark::State& state) {
    const Two_Processors limit;
    Measure_Load(state, Enhanced_RLE_Path(), 8000);
}
BENCHMARK(Load_Enhanced_RLE_Two_Processors)->Unit(benchmark::kMillisecond)->UseRealTime();

/// Read, formatted, cleaned, copied and freed.
void Long_Sequence(benchmark::State& state) {
    constexpr DICOM_Tag Sequence = 0x00081140;
    const auto item =
        DICOM_Builder().text(0x00081150, VR::UI, "1.2.840.10008.5.1.4.1.1.2").text(0x00081155, VR::UI, "2.25.7");
    const Bytes file = DICOM_Builder().sequence(Sequence, std::vector(state.range(), item)).File().bytes();
    for (auto _ : state) {
        Start_With_New_Memory(state);
        Image_Header ima = Image_Header_For(nullptr, file).value();
        Attribute_List tree = Read_Data_Set(nullptr, ima).value().tree;
        Attribute_List copy;
        DICOM_Sequence_Cursor cursor;
        DICOM_Attribute_Cleanup(nullptr, cursor, tree);
        if (!DICOM_Attribute_Copy(nullptr, cursor, copy, tree) ||
            std::ssize(DICOM_Attribute_Find(copy, Sequence)->items) != state.range()) {
            return state.SkipWithError("the copy lacks items");
        }
    }
}
BENCHMARK(Long_Sequence)->Arg(800)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();

const Ratio Bounds[] = {
    {"DICOM volume: load over read and scan", "Load_DICOM_Volume", "Read_And_Scan_Volume", 1.3},
    {"enhanced DICOM: 8000 frames over 800", "Load_Enhanced/8000", "Load_Enhanced/800", 12},
    {"enhanced DICOM: time per byte over the volume's", "Load_Enhanced/8000", "Load_DICOM_Volume", 2, Ratio::Per::Byte},
    {"enhanced DICOM in RLE: load on all threads over one", "Load_Enhanced_RLE", "Load_Enhanced_RLE_One_Thread", 0.9},
    {"enhanced DICOM in RLE: load on two processors over one thread", "Load_Enhanced_RLE_Two_Processors",
     "Load_Enhanced_RLE_One_Thread", 0.9},
    {"enhanced DICOM, frames that differ: load on all threads over one", "Load_Enhanced_Differing",
     "Load_Enhanced_Differing_One_Thread", 1.05},
    {"enhanced DICOM, groups for each frame: load on one thread over read and scan", "Load_Enhanced_Groups/1",
     "Read_And_Scan_Enhanced_Groups", 2},
    {"enhanced DICOM, groups for each frame: load on all threads over read and scan", "Load_Enhanced_Groups/16",
     "Read_And_Scan_Enhanced_Groups", 2},
    {"attributes: a sequence of 8000 items over 800", "Long_Sequence/8000", "Long_Sequence/800", 12},
};
const Counter_Bound Memory("DICOM volume: peak memory over its size", "Load_DICOM_Volume", "peak_over_pixels", 1.2);

}  // namespace
}  // namespace pelm::bench
