#pragma once

// The lock that guards the libraries' shared caches. It is recursive, and until it is created, entering and leaving do
// nothing. Create and close it while only one thread runs.

namespace pelm {

void Mutex_Access_Create();
void Mutex_Access_Close();

/// Waits ten seconds at most; after that it reports a deadlock and the caller goes on unprotected.
void Mutex_Access_Start();
void Mutex_Access_Stop();

/// Holds the region until the end of the scope.
class Protected_Region {
public:
    Protected_Region() { Mutex_Access_Start(); }
    ~Protected_Region() { Mutex_Access_Stop(); }
    Protected_Region(const Protected_Region&) = delete;
    Protected_Region& operator=(const Protected_Region&) = delete;
};

}  // namespace pelm
