#include "foundation/node_blocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <span>

#include "platform/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define PELM_NODE_BLOCKS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELM_NODE_BLOCKS_ASAN 1
#endif
#endif
#ifdef PELM_NODE_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace pelm {

/// At the start of its pages. While its reading fills it, `holds` stays above the nodes that it could ever hold, so
/// that the nodes freed meanwhile never bring it to zero; leaving it takes that bias off, less the nodes it gave.
struct Block {
    std::atomic<size_t> holds;
    size_t size;
};

namespace {

constexpr size_t Header = sizeof(Block*);
static_assert(Header % node_blocks::Alignment == 0);
/// The nodes start a cache line after the count, which threads that free them write to.
constexpr size_t Block_Start = 64;
static_assert(sizeof(Block) <= Block_Start);
constexpr size_t First_Block = size_t{64} << 10;
/// A larger one would waste what is left of a block; it is no small node, and the heap serves it well.
constexpr size_t Largest_Node = 4096;
constexpr size_t Bias = std::numeric_limits<size_t>::max() / 2;

thread_local Node_Block_Reading* open_reading = nullptr;
std::atomic<int64_t> blocks_held{0};

constexpr size_t Round_Up(size_t size) {
    return (size + node_blocks::Alignment - 1) / node_blocks::Alignment * node_blocks::Alignment;
}

void Poison(void* memory, size_t size) {
#ifdef PELM_NODE_BLOCKS_ASAN
    ASAN_POISON_MEMORY_REGION(memory, size);
#else
    (void)memory, (void)size;
#endif
}

void Unpoison(void* memory, size_t size) {
#ifdef PELM_NODE_BLOCKS_ASAN
    ASAN_UNPOISON_MEMORY_REGION(memory, size);
#else
    (void)memory, (void)size;
#endif
}

/// Nodes hold what the heap gives their values, so the leak checker must see into the blocks.
void Search_For_Leaks(std::span<std::byte> pages, bool from) {
#ifdef PELM_NODE_BLOCKS_ASAN
    if (from) {
        __lsan_register_root_region(pages.data(), pages.size());
    } else {
        __lsan_unregister_root_region(pages.data(), pages.size());
    }
#else
    (void)pages, (void)from;
#endif
}

void Free_Block(Block* block) {
    const std::span pages(reinterpret_cast<std::byte*>(block), block->size);
    Search_For_Leaks(pages, false);
    Unpoison(pages.data(), pages.size());
    Unmap_Pages(pages);
    blocks_held.fetch_sub(1, std::memory_order_relaxed);
}

void Release(Block* block, size_t nodes) {
    if (block->holds.fetch_sub(nodes, std::memory_order_acq_rel) == nodes) Free_Block(block);
}

}  // namespace

Node_Block_Reading::Node_Block_Reading() : outer_(open_reading), next_size_(First_Block) { open_reading = this; }

Node_Block_Reading::~Node_Block_Reading() {
    if (block_) Leave_Block();
    open_reading = outer_;
}

void Node_Block_Reading::Leave_Block() { Release(block_, Bias - given_); }

bool Node_Block_Reading::Start_Block(size_t need) {
    const std::span pages = Map_Pages(std::max(next_size_, Block_Start + need));
    if (pages.empty()) return false;
    if (block_) Leave_Block();
    Search_For_Leaks(pages, true);
    block_ = new (pages.data()) Block{{Bias}, pages.size()};
    next_ = pages.data() + Block_Start;
    end_ = pages.data() + pages.size();
    given_ = 0;
    Poison(next_, static_cast<size_t>(end_ - next_));
    next_size_ = std::min(2 * next_size_, Large_Page);
    blocks_held.fetch_add(1, std::memory_order_relaxed);
    return true;
}

void* Node_Block_Reading::Allocate(size_t size) {
    const size_t need = Header + Round_Up(size);
    if (need > static_cast<size_t>(end_ - next_) && !Start_Block(need)) return nullptr;
    std::byte* at = next_;
    next_ += need;
    ++given_;
    Unpoison(at, need);
    std::memcpy(at, &block_, Header);
    return at + Header;
}

Heap_Nodes::Heap_Nodes() : suspended_(open_reading) { open_reading = nullptr; }

Heap_Nodes::~Heap_Nodes() { open_reading = suspended_; }

namespace node_blocks {

void* Allocate(size_t size) {
    if (open_reading && size <= Largest_Node) {
        // Where the system has no room for a block, the heap may still have some.
        if (void* node = open_reading->Allocate(size)) return node;
    }
    if (size > std::numeric_limits<size_t>::max() - Header) throw std::bad_alloc();
    auto* at = static_cast<std::byte*>(::operator new(Header + size));
    constexpr Block* heap = nullptr;
    std::memcpy(at, &heap, Header);
    return at + Header;
}

void Deallocate(void* node, size_t size) noexcept {
    std::byte* at = static_cast<std::byte*>(node) - Header;
    Block* block = nullptr;
    std::memcpy(&block, at, Header);
    if (!block) {
        ::operator delete(at);
        return;
    }
    // A node used after it is freed, or freed twice, then shows as it would on the heap.
    Poison(at, Header + Round_Up(size));
    Release(block, 1);
}

int64_t Blocks_Held() { return blocks_held.load(std::memory_order_relaxed); }

}  // namespace node_blocks
}  // namespace pelm
