#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pelm::bench {

// The volume that plain formats are measured on. Its reference is the benchmark "Read_And_Scan_Volume".
inline constexpr int Volume_Side = 512;
inline constexpr int Volume_Slices = 400;

/// Its signed little-endian 16-bit pixels.
std::vector<uint8_t> Volume_Pixels();

/// The body of a benchmark that loads a file as the viewer does. It fails unless the file gives that many images, and
/// sets the bytes processed and the counter "peak_over_pixels": the rise in memory over the size of the pixels.
void Measure_Load(benchmark::State& state, const std::string& path, size_t image_count);

}  // namespace pelm::bench
