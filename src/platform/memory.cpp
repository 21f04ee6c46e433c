#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <bit>
#include <cstdint>
#include <memory>

namespace pelm {

namespace {

constexpr size_t Page = 4096;
constexpr size_t Least_Worth_A_Call = 16 * Page;

/// The whole pages of the memory, if there are enough of them.
std::span<std::byte> Whole_Pages(std::span<std::byte> memory) {
    void* start = memory.data();
    size_t size = memory.size();
    if (!std::align(Page, Least_Worth_A_Call, start, size)) return {};
    return {static_cast<std::byte*>(start), size - size % Page};
}

}  // namespace

void Prefer_Large_Pages(std::span<std::byte> memory) {
    // Getting and returning small pages costs several times what filling them does. No large one is wasted here.
    const std::span<std::byte> pages = Whole_Pages(memory);
    if (pages.size() >= 2 * Large_Page) madvise(pages.data(), pages.size(), MADV_HUGEPAGE);
}

void Populate_Memory(std::span<std::byte> memory) {
#ifdef MADV_POPULATE_WRITE
    const std::span<std::byte> pages = Whole_Pages(memory);
    if (!pages.empty()) madvise(pages.data(), pages.size(), MADV_POPULATE_WRITE);
#endif
}

void Prefault_Memory(std::span<std::byte> memory) {
    Prefer_Large_Pages(memory);
    Populate_Memory(memory);
}

void Return_Free_Memory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

std::span<std::byte> Map_Pages(size_t size) {
    if (size == 0 || size > SIZE_MAX - 2 * Large_Page) return {};
    size = (size + Page - 1) / Page * Page;
    // A large page needs an aligned address, which the system gives only to a mapping that asks for more and trims.
    const size_t slack = size >= Large_Page ? Large_Page : 0;
    void* mapped = mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return {};
    auto* start = static_cast<std::byte*>(mapped);
    if (slack != 0) {
        const size_t before = (Large_Page - std::bit_cast<uintptr_t>(start) % Large_Page) % Large_Page;
        if (before != 0) munmap(start, before);
        if (slack - before != 0) munmap(start + before + size, slack - before);
        start += before;
        madvise(start, size, MADV_HUGEPAGE);
    }
    return {start, size};
}

void Unmap_Pages(std::span<std::byte> pages) {
    if (!pages.empty()) munmap(pages.data(), pages.size());
}

std::span<std::byte> To_Next_Large_Page(std::span<std::byte> memory) {
    if (memory.empty()) return memory;
    // `std::align` moves a pointer up to the next boundary and takes what it passed from the space, so starting from
    // the second byte finds the first boundary after the first one. It fails when the boundary lies past the end.
    void* boundary = memory.data() + 1;
    size_t after = memory.size() - 1;
    if (!std::align(Large_Page, 0, boundary, after)) return memory;
    return memory.first(memory.size() - after);
}

}  // namespace pelm
