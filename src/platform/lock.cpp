#include "platform/lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/folders.h"

namespace pelm {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds Poll_Interval{2};

Clock::time_point Deadline(int milliseconds) { return Clock::now() + std::chrono::milliseconds(milliseconds); }

/// The system has no timed wait for a file lock.
Lock_Wait Lock_File(int descriptor, Clock::time_point deadline) {
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return Lock_Wait::Failed;
        if (Clock::now() >= deadline) return Lock_Wait::Timed_Out;
        std::this_thread::sleep_for(Poll_Interval);
    }
    return Lock_Wait::Acquired;
}

}  // namespace

// A robust mutex, because the standard ones stay locked for ever when their owner ends.
struct Recursive_Lock::State {
    pthread_mutex_t mutex{};
    int depth = 0;  ///< guarded by the mutex

    /// Takes the result of a locking call, and tells whether the calling thread now holds the mutex.
    bool Holds_After(int result) {
        if (result != EOWNERDEAD) return result == 0;
        ::pthread_mutex_consistent(&mutex);
        depth = 0;
        return true;
    }
};

Recursive_Lock::Recursive_Lock() : state_(std::make_unique<State>()) {
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    ::pthread_mutex_init(&state_->mutex, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
}

Recursive_Lock::~Recursive_Lock() {
    // The system keeps a list of the robust mutexes that a thread holds, which must not lead to freed memory.
    while (Depth() > 0) Leave();
    ::pthread_mutex_destroy(&state_->mutex);
}

void Recursive_Lock::Enter() {
    if (state_->Holds_After(::pthread_mutex_lock(&state_->mutex))) ++state_->depth;
}

Lock_Wait Recursive_Lock::Enter_Within(int milliseconds) {
    const int64_t nanoseconds = std::chrono::nanoseconds(Deadline(milliseconds).time_since_epoch()).count();
    const timespec deadline{nanoseconds / std::nano::den, nanoseconds % std::nano::den};
    const int result = ::pthread_mutex_clocklock(&state_->mutex, CLOCK_MONOTONIC, &deadline);
    if (!state_->Holds_After(result)) {
        errno = result;
        return result == ETIMEDOUT ? Lock_Wait::Timed_Out : Lock_Wait::Failed;
    }
    ++state_->depth;
    return Lock_Wait::Acquired;
}

void Recursive_Lock::Leave() {
    if (Depth() == 0) return;
    --state_->depth;
    ::pthread_mutex_unlock(&state_->mutex);
}

int Recursive_Lock::Depth() const {
    if (!state_->Holds_After(::pthread_mutex_trylock(&state_->mutex))) return 0;
    const int depth = state_->depth;
    ::pthread_mutex_unlock(&state_->mutex);
    return depth;
}

std::unique_ptr<Named_Lock> Named_Lock::Open(std::string_view name) {
    if (!Scratch_Folder_Make()) return nullptr;
    const std::string path = Scratch_Folder().append(name).append(".lock");
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    return descriptor < 0 ? nullptr : std::make_unique<Named_Lock>(descriptor);
}

Named_Lock::~Named_Lock() { ::close(descriptor_); }

Lock_Wait Named_Lock::Enter_Within(int milliseconds) {
    const Clock::time_point deadline = Deadline(milliseconds);
    if (const Lock_Wait wait = threads_.Enter_Within(milliseconds); wait != Lock_Wait::Acquired) return wait;
    const Lock_Wait wait = Lock_File(descriptor_, deadline);
    if (wait != Lock_Wait::Acquired) threads_.Leave();
    return wait;
}

void Named_Lock::Leave() {
    if (threads_.Depth() == 1) ::flock(descriptor_, LOCK_UN);
    threads_.Leave();
}

}  // namespace pelm
