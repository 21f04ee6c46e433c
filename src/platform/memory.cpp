#include "platform/memory.h"

#include <sys/mman.h>

#include <memory>

namespace pelm {

void Prefault_Memory(std::span<uint8_t> memory) {
    constexpr size_t Page = 4096;
    constexpr size_t Large_Page = 512 * Page;
    constexpr size_t Least_Worth_A_Call = 16 * Page;
    void* start = memory.data();
    size_t size = memory.size();
    if (!std::align(Page, Least_Worth_A_Call, start, size)) return;
    size -= size % Page;

    // Getting and returning small pages costs several times what filling them does. No large one is wasted here.
    if (size >= 2 * Large_Page) madvise(start, size, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(start, size, MADV_POPULATE_WRITE);
#endif
}

}  // namespace pelm
