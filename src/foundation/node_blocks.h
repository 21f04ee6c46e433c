#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// Memory for the many small nodes of one reading, such as the elements of a data set. While a reading is open on a
// thread, the nodes allocated there come from large blocks, which the system backs and takes back far more cheaply
// than a heap that grows and shrinks a small page at a time. Elsewhere they come from the heap. A block goes back to
// the system once its reading is over and its last node has gone, whichever thread frees that node: a node may
// outlive its reading, and then only keeps its block.

namespace pelm {

namespace node_blocks {

/// Of every node: each keeps in front of it the block it lies in, or none for the heap.
inline constexpr size_t Alignment = alignof(void*);

void* Allocate(size_t size);
void Deallocate(void* node, size_t size) noexcept;

/// The blocks of all threads that have not gone back yet.
int64_t Blocks_Held();

}  // namespace node_blocks

/// Opens a reading on this thread until it is destroyed. A reading opened inside another fills blocks of its own.
class Node_Block_Reading {
public:
    Node_Block_Reading();
    ~Node_Block_Reading();
    Node_Block_Reading(const Node_Block_Reading&) = delete;
    Node_Block_Reading& operator=(const Node_Block_Reading&) = delete;

private:
    friend void* node_blocks::Allocate(size_t size);

    /// Null if the system has no room for another block.
    void* Allocate(size_t size);
    [[nodiscard]] bool Start_Block(size_t need);
    void Leave_Block();

    Node_Block_Reading* outer_;
    struct Block* block_ = nullptr;
    std::byte* next_ = nullptr;
    std::byte* end_ = nullptr;
    size_t given_ = 0;  ///< nodes of `block_`
    size_t next_size_;
};

/// Suspends the reading open on this thread, if any, until it is destroyed: for what must outlive the reading, such as
/// a tree handed over to a record.
class Heap_Nodes {
public:
    Heap_Nodes();
    ~Heap_Nodes();
    Heap_Nodes(const Heap_Nodes&) = delete;
    Heap_Nodes& operator=(const Heap_Nodes&) = delete;

private:
    Node_Block_Reading* suspended_;
};

/// Stateless, so that all containers that use it compare equal and splice, move and swap freely between memories.
template <class T>
struct Node_Block_Allocator {
    using value_type = T;
    using is_always_equal = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;

    Node_Block_Allocator() = default;
    template <class U>
    Node_Block_Allocator(const Node_Block_Allocator<U>&) noexcept {}  // NOLINT(google-explicit-constructor)

    T* allocate(size_t count) {
        static_assert(alignof(T) <= node_blocks::Alignment);
        return static_cast<T*>(node_blocks::Allocate(count * sizeof(T)));
    }
    void deallocate(T* node, size_t count) noexcept { node_blocks::Deallocate(node, count * sizeof(T)); }

    template <class U>
    bool operator==(const Node_Block_Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace pelm
