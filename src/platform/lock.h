#pragma once

#include <memory>
#include <string_view>

namespace pelm {

enum class Lock_Wait { Acquired, Timed_Out, Failed };

/// A lock that its owning thread may enter again. It is free after as many `Leave`s as entries, or when its owner ends.
class Recursive_Lock {
public:
    Recursive_Lock();
    ~Recursive_Lock();

    void Enter();
    [[nodiscard]] Lock_Wait Enter_Within(int milliseconds);

    /// Does nothing in a thread that does not hold the lock.
    void Leave();

    /// How many times the calling thread has entered and not left.
    int Depth() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// A recursive lock that also keeps out the user's other processes that open the same name.
/// After a failure, `errno` says why.
class Named_Lock {
public:
    static std::unique_ptr<Named_Lock> Open(std::string_view name);

    /// Takes over the descriptor of the lock's file.
    explicit Named_Lock(int descriptor) : descriptor_(descriptor) {}
    ~Named_Lock();

    [[nodiscard]] Lock_Wait Enter_Within(int milliseconds);
    void Leave();

private:
    Recursive_Lock threads_;
    int descriptor_;
};

}  // namespace pelm
