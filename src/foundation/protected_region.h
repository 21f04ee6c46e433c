#pragma once

// A lock, named for the system, that an embedding program may hold around its own use of the libraries from several
// threads or processes. Nothing here enters it: the libraries' caches (module tables, dictionaries, rules) are kept for
// the thread that loads, and loads come one at a time. It is recursive, and until it is created, entering and leaving
// do nothing. Create and close it while only one thread runs.

namespace pelm {

void Mutex_Access_Create();
void Mutex_Access_Close();

/// Waits ten seconds at most; after that it reports a deadlock and the caller goes on unprotected.
void Mutex_Access_Start();
void Mutex_Access_Stop();

}  // namespace pelm
