#pragma once

#include <cstdint>
#include <span>

namespace pelm {

/// Has the system back memory that is about to be filled in one go, which is faster than a fault for each page.
/// It is only a hint, and changes no content.
void Prefault_Memory(std::span<uint8_t> memory);

/// The first half of that alone, for memory that is then prefaulted a part at a time.
void Prefer_Large_Pages(std::span<uint8_t> memory);

}  // namespace pelm
