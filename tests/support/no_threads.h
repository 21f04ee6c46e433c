#pragma once

#include <pthread.h>

#include <cstddef>

namespace pelm::test {

/// From here on no thread can be made, as under a limit of processes or one of address space: each would need a stack
/// larger than the machine's memory. For a process of its own, such as that of a death test in the threadsafe style.
inline void Forbid_New_Threads() {
    pthread_attr_t unmakeable;
    pthread_attr_init(&unmakeable);
    pthread_attr_setstacksize(&unmakeable, size_t{1} << 46);
    pthread_setattr_default_np(&unmakeable);
    pthread_attr_destroy(&unmakeable);
}

}  // namespace pelm::test
