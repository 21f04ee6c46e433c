#include "platform/memory.h"

#include <malloc.h>
#include <sys/mman.h>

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
