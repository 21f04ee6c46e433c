#include "platform/memory.h"

#include <sys/mman.h>

#include <memory>

namespace pelm {

void Prefault_Memory([[maybe_unused]] std::span<uint8_t> memory) {
#ifdef MADV_POPULATE_WRITE
    constexpr size_t Page = 4096;
    constexpr size_t Least_Worth_A_Call = 16 * Page;
    void* start = memory.data();
    size_t size = memory.size();
    if (std::align(Page, Least_Worth_A_Call, start, size)) madvise(start, size - size % Page, MADV_POPULATE_WRITE);
#endif
}

}  // namespace pelm
