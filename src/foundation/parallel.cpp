#include "foundation/parallel.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/memory.h"
#include "platform/system.h"

namespace pelm {
namespace {

std::atomic<size_t> Forced_Threads = 0;

/// The memory that one thread of the pool makes resident at a time.
constexpr size_t Prefault_Run = 4 * Large_Page;

/// While it lives (a `Thread_Scope`), the tasks that run on its thread are those of a loop, and may use `share` threads
/// themselves. It is the pool's, not a load's: each thread that runs a task opens its own.
class Share_Scope {
public:
    explicit Share_Scope(size_t share) : share_(share) {}

    size_t share() const { return share_; }

private:
    size_t share_;
    Thread_Scope<Share_Scope> scope_{this};
};

/// The threads that a task of the running loop may use itself; 0 on a thread outside any loop.
size_t Task_Share() {
    const Share_Scope* scope = Thread_Scope<Share_Scope>::Innermost();
    return scope != nullptr ? scope->share() : 0;
}

size_t Default_Threads() {
    static const size_t forced = [] {
        const std::string_view text = std::getenv("PELM_THREADS") ? std::getenv("PELM_THREADS") : "";
        size_t number = 0;
        const bool given = std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc();
        return given ? number : 0;
    }();
    return forced != 0 ? forced : Usable_Processors();
}

/// One loop. It lives on the stack of the thread that runs it, and the pool's threads join it while it is open.
struct Job {
    const std::function<void(size_t)>& task;
    size_t count;
    size_t helpers;  ///< how many of the pool's threads may join
    size_t share;
    std::atomic<size_t> next = 0;
    size_t joined = 0;    ///< under the pool's lock
    size_t attached = 0;  ///< under the pool's lock: threads that have joined and not yet left
    std::mutex failure_lock;
    size_t failed_item = SIZE_MAX;
    std::exception_ptr failure;

    /// The pool's threads use the job until it ends, so whatever happens in `lead` the caller must go on to join them.
    void Lead(const std::function<void()>& lead) {
        const Share_Scope scope(1);  // a loop within it runs inline, as within a task
        try {
            lead();
        } catch (...) {
            const std::lock_guard guard(failure_lock);
            failed_item = 0;
            failure = std::current_exception();
        }
    }

    /// Takes items until none is left. Nothing escapes a thread of the pool: the first failure in item order is
    /// raised again on the calling thread.
    void Work() {
        const Share_Scope scope(share);
        for (size_t item; (item = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            try {
                task(item);
            } catch (...) {
                const std::lock_guard guard(failure_lock);
                if (item < failed_item) {
                    failed_item = item;
                    failure = std::current_exception();
                }
            }
        }
    }
};

/// Threads made on first use and kept until the program ends. Loops come one at a time, from the one thread that
/// runs the pipeline; a loop within a task or a lead runs on that thread.
class Pool {
public:
    static Pool& Get() {
        static Pool pool;
        return pool;
    }

    ~Pool() {
        {
            const std::lock_guard guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    void Run(Job& job, const std::function<void()>& lead) {
        const std::lock_guard one_loop(running_);
        {
            const std::lock_guard guard(lock_);
            Grow(job.helpers);
            // A loop runs on the threads there are, down to the calling one alone.
            job.helpers = std::min(job.helpers, workers_.size());
            job_ = &job;
            ++generation_;
        }
        // Only the threads that may join are woken: when the processors that the process may use have fallen since
        // the pool grew, the others would only take turns with the loop's own threads to find they are not needed.
        for (size_t woken = 0; woken < job.helpers; ++woken) wake_.notify_one();
        if (lead) job.Lead(lead);
        job.Work();

        // Every item has been taken; wait for those that other threads are still running.
        std::unique_lock guard(lock_);
        job_ = nullptr;
        left_.wait(guard, [&job] { return job.attached == 0; });
    }

private:
    /// A thread may be impossible to make, under a limit of processes or of address space; the next loop tries again,
    /// since such a limit may be the machine's and pass.
    void Grow(size_t threads) {
        workers_.reserve(Most_Pool_Threads);
        try {
            while (workers_.size() < threads) workers_.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
        }
    }

    void Serve() {
        uint64_t seen = 0;
        std::unique_lock guard(lock_);
        for (;;) {
            wake_.wait(guard,
                       [&] { return stopping_ || (job_ && generation_ != seen && job_->joined < job_->helpers); });
            if (stopping_) return;
            seen = generation_;
            Job& job = *job_;
            ++job.joined;
            ++job.attached;
            guard.unlock();
            job.Work();
            guard.lock();
            if (--job.attached == 0) left_.notify_all();
        }
    }

    std::mutex running_;  ///< should another thread start a loop, it waits for this one
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable left_;
    std::vector<std::thread> workers_;
    Job* job_ = nullptr;
    uint64_t generation_ = 0;
    bool stopping_ = false;
};

}  // namespace

size_t Pool_Threads() {
    const size_t forced = Forced_Threads.load(std::memory_order_relaxed);
    if (forced == 0) {
        if (const Pool_Size_Scope* settled = Thread_Scope<Pool_Size_Scope>::Innermost()) return settled->threads();
    }
    return std::clamp<size_t>(forced != 0 ? forced : Default_Threads(), 1, Most_Pool_Threads);
}

void Set_Pool_Threads(size_t count) { Forced_Threads.store(count, std::memory_order_relaxed); }

void Parallel_For(size_t count, const std::function<void(size_t)>& task) { Parallel_For(count, task, {}); }

void Parallel_For(size_t count, const std::function<void(size_t)>& task, const std::function<void()>& lead) {
    const size_t share = Task_Share();
    const size_t threads = share != 0 ? 1 : std::min(Pool_Threads(), count);
    if (threads <= 1) {
        if (lead) lead();
        const Share_Scope scope(share != 0 ? share : count <= 1 ? Pool_Threads() : 1);
        for (size_t item = 0; item < count; ++item) task(item);
        return;
    }
    Job job{.task = task, .count = count, .helpers = threads - 1, .share = std::max<size_t>(1, Pool_Threads() / count)};
    Pool::Get().Run(job, lead);
    if (job.failure) std::rethrow_exception(job.failure);
}

void Prefault_Shared(std::span<uint8_t> memory) {
    const std::span<std::byte> bytes = std::as_writable_bytes(memory);
    Prefer_Large_Pages(bytes);
    // Runs start at a large page, so that no two threads fault the same one.
    const std::span<std::byte> head = To_Next_Large_Page(bytes);
    const std::span<std::byte> rest = bytes.subspan(head.size());
    Populate_Memory(head);
    Parallel_For((rest.size() + Prefault_Run - 1) / Prefault_Run, [rest](size_t run) {
        Populate_Memory(rest.subspan(run * Prefault_Run, std::min(Prefault_Run, rest.size() - run * Prefault_Run)));
    });
}

size_t Spare_Threads() {
    const size_t share = Task_Share();
    return share != 0 ? share : Pool_Threads();
}

}  // namespace pelm
