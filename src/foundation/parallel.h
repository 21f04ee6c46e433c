#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "foundation/thread_scope.h"

// A small pool of threads for loops whose items are independent, such as the frames of one file. The program otherwise
// runs on one thread: only the items of a loop run elsewhere, and the loop returns when all of them are done.

namespace pelm {

/// More threads than this gain little on the loops that use the pool, and cost memory.
inline constexpr size_t Most_Pool_Threads = 16;

/// The threads that share a loop, the calling one included: as many as the processors that the process may keep busy
/// (its affinity and its CPU quota), at most `Most_Pool_Threads`; or the number in the environment variable
/// PELM_THREADS; or the one last given to `Set_Pool_Threads`. More threads than processors only take turns.
size_t Pool_Threads();

/// For tests and benchmarks, between loops. 0 goes back to the default.
void Set_Pool_Threads(size_t count);

/// While it lives (a `Thread_Scope`), `Pool_Threads` on its thread gives the count of when it began, unless one is
/// forced: the system is asked once for a whole file, not for each of its loops, which for thousands of small images
/// cost more than the loops themselves.
class Pool_Size_Scope {
public:
    Pool_Size_Scope() : threads_(Pool_Threads()) {}

    size_t threads() const { return threads_; }

private:
    size_t threads_;
    Thread_Scope<Pool_Size_Scope> scope_{this};
};

/// Runs `task(i)` for each `i` below `count` and returns once all have run. The calling thread and the pool's take the
/// items in the order of their index, each as it becomes free, so a task must touch nothing that another task touches.
/// With one thread or one item, and within a task, the items run in order on the calling thread.
void Parallel_For(size_t count, const std::function<void(size_t)>& task);

/// The same, but the calling thread first runs `lead` while the pool's threads start on the items: work that must stay
/// on the calling thread and that the items need, such as reading their input. An item waits for its part of it.
void Parallel_For(size_t count, const std::function<void(size_t)>& task, const std::function<void()>& lead);

/// The same for items that send messages, in runs of `run` items, those of a run in order on one thread: what an item
/// sends, and its overrun mark, are held on the thread that runs it and come out on the calling thread in the order of
/// the items, each item's after `before(i)` there, as the plain loop `before(i); task(i);` would give them. An
/// exception from an item leaves after its messages and those of the items before it; the items after it are not
/// reported.
void Parallel_For_In_Order(size_t count, size_t run, const std::function<void(size_t)>& task,
                           const std::function<void(size_t)>& before = {});

/// Splits `count` items into runs of `run` items, the last one shorter, and gives `part(first, size)` for each run, in
/// the order of the runs; the runs share out over the pool's threads. For a pass over a whole volume whose parts
/// combine, as extremes and sums do, into what one pass would give.
template <class Part>
std::vector<Part> Parallel_Parts(size_t count, size_t run, const std::function<Part(size_t first, size_t size)>& part) {
    std::vector<Part> parts(run == 0 ? 0 : (count + run - 1) / run);
    Parallel_For(parts.size(), [&](size_t index) {
        const size_t first = index * run;
        parts[index] = part(first, std::min(run, count - first));
    });
    return parts;
}

/// Makes new memory that is about to be filled resident, as `Prefault_Memory` does, with a run of large pages on each
/// of the pool's threads: the system clears each page that it gives, which for a large buffer is work worth sharing.
void Prefault_Shared(std::span<uint8_t> memory);

/// The threads that a task may use for work of its own, such as a decoder that splits a frame: all of the pool's
/// outside a loop, and those that the loop's items leave idle within one.
size_t Spare_Threads();

}  // namespace pelm
