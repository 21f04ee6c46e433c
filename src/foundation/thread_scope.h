#pragma once

#include <utility>

namespace pelm {

/// The one way that state reaches code without being passed: while a `Thread_Scope<T>` lives, the `T` it names is the
/// innermost of its thread, and whatever runs within it on that thread reports to that `T`. Scopes nest; the one
/// outside is innermost again when the inner one ends. Work handed to another thread sees none of this thread's, so a
/// loop that shares work out carries what that work reports back by hand, as the frame loop does; an `Input` instead
/// takes its `Read_Watch` when it is opened and keeps it whichever thread reads.
/// The types that use it say so where they are declared, and so should the code that opens one; the load of a file is
/// one of them (`Load_Scope`), and holds what the load shares with all the code that it runs.
template <class T>
class Thread_Scope {
public:
    /// A null `innermost` hides the outer scopes while this lives.
    explicit Thread_Scope(T* innermost) : outer_(std::exchange(innermost_, innermost)) {}
    ~Thread_Scope() { innermost_ = outer_; }
    Thread_Scope(const Thread_Scope&) = delete;
    Thread_Scope& operator=(const Thread_Scope&) = delete;

    /// Null outside any scope.
    static T* Innermost() { return innermost_; }

private:
    static inline thread_local T* innermost_ = nullptr;
    T* outer_;
};

}  // namespace pelm
