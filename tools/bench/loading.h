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

/// The body of a benchmark that does the least that any viewer must do with a file: read it into new memory and find
/// the range of its values, taken as 16-bit words. It is the floor that a load of the file is held against.
void Read_And_Scan(benchmark::State& state, const std::string& path);

/// For the start of an iteration. The allocator keeps small amounts of freed memory and returns large ones, so without
/// this a small case would be spared the page faults that a large one, and a user's first file, pay for.
void Start_With_New_Memory(benchmark::State& state);

}  // namespace pelm::bench
