// Named mutexes across processes: a lock file "<name>.lock" in $XDG_RUNTIME_DIR
// (else the local application-data folder) held with flock while the handle
// is open. Only the existence test of a named mutex is supported: a name that
// another handle (of any process) holds gives ERROR_ALREADY_EXISTS, as on
// Windows; waiting on it is not.
#pragma once

#include "win32/handles.h"
#include "win32/types.h"

// '/' and '\' in the name become '_'. Null and a last error on failure.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
