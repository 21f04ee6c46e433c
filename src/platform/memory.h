#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pelm {

/// The size of the pages that the system can back memory with at one fault, where it has them.
constexpr size_t Large_Page = size_t{2} << 20;

/// Has the system back memory that is about to be filled in one go, which is faster than a fault for each page.
/// It is only a hint, and changes no content.
void Prefault_Memory(std::span<std::byte> memory);
inline void Prefault_Memory(std::span<uint8_t> memory) { Prefault_Memory(std::as_writable_bytes(memory)); }

/// The first half of that alone, for memory that is then prefaulted a part at a time.
void Prefer_Large_Pages(std::span<std::byte> memory);

/// The second half alone, for such a part. The first half would hold every other thread's faults while it runs.
void Populate_Memory(std::span<std::byte> memory);

/// Gives the system back the free memory of the heap, as after a large tree of small parts is let go. Without that
/// it stays in the process, where nothing of the same size may come to reuse it.
void Return_Free_Memory();

/// Memory straight from the system, for blocks that must go back to it as soon as they are let go, which the heap
/// does not promise. The size is rounded up to whole pages; a block of a large page or more is aligned to one and
/// backed by them where the system can. Empty if the system has no such room.
std::span<std::byte> Map_Pages(size_t size);
void Unmap_Pages(std::span<std::byte> pages);

/// The start of the memory up to the first boundary of a large page after its first byte, or all of it if it ends
/// first: the part to prefault next, when memory is filled a large page at a time.
std::span<std::byte> To_Next_Large_Page(std::span<std::byte> memory);

}  // namespace pelm
