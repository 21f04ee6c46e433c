#include "platform/memory.h"

#include <sys/mman.h>

#include <memory>

namespace pelm {

namespace {

constexpr size_t Page = 4096;
constexpr size_t Large_Page = 512 * Page;
constexpr size_t Least_Worth_A_Call = 16 * Page;

/// The whole pages of the memory, if there are enough of them.
std::span<uint8_t> Whole_Pages(std::span<uint8_t> memory) {
    void* start = memory.data();
    size_t size = memory.size();
    if (!std::align(Page, Least_Worth_A_Call, start, size)) return {};
    return {static_cast<uint8_t*>(start), size - size % Page};
}

}  // namespace

void Prefer_Large_Pages(std::span<uint8_t> memory) {
    // Getting and returning small pages costs several times what filling them does. No large one is wasted here.
    const std::span<uint8_t> pages = Whole_Pages(memory);
    if (pages.size() >= 2 * Large_Page) madvise(pages.data(), pages.size(), MADV_HUGEPAGE);
}

void Prefault_Memory(std::span<uint8_t> memory) {
    Prefer_Large_Pages(memory);
#ifdef MADV_POPULATE_WRITE
    const std::span<uint8_t> pages = Whole_Pages(memory);
    if (!pages.empty()) madvise(pages.data(), pages.size(), MADV_POPULATE_WRITE);
#endif
}

}  // namespace pelm
