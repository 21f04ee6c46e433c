#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Speed is stated as a ratio to a named reference, which means the same on every machine. Each area declares its bounds
// beside its benchmarks, and those whose benchmarks ran are judged at the end.

namespace pelm::bench {

/// The benchmark `measured` takes at most `bound` times as long as `reference`; the best run of each counts:
///     const Ratio Plain_Volume("plain volume", "Load_Plain_Volume", "Read_And_Scan_File", 1.3);
/// A benchmark with arguments is named with them, as in "Load_Frames/8000".
class Ratio {
public:
    enum class Per {
        Iteration,
        Byte,  ///< both benchmarks call `SetBytesProcessed`
    };

    Ratio(std::string title, std::string measured, std::string reference, double bound, Per per = Per::Iteration);
};

/// The counter of that name, which `benchmark` sets in `state.counters`, is at most `bound`.
class Counter_Bound {
public:
    Counter_Bound(std::string title, std::string benchmark, std::string counter, double bound);
};

/// How far resident memory rises while `work` runs, in bytes. It runs in a child process, so it has no lasting effect.
int64_t Peak_Memory(const std::function<void()>& work);

}  // namespace pelm::bench
