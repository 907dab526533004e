// Thread handles that can suspend and resume another thread of the process.
//
// Suspension is a signal whose handler waits until the thread's suspend count
// is back at 0, so a thread stops wherever it is, as on Windows; like there,
// SuspendThread is asynchronous (it returns before the thread has stopped).
// A handle refers to the thread, not to its identifier: once the thread has
// ended, Suspend and Resume fail with ERROR_INVALID_HANDLE.
#pragma once

#include "win32/handles.h"
#include "win32/types.h"

#define THREAD_SUSPEND_RESUME 0x0002
#define THREAD_ALL_ACCESS 0x1FFFFF

// The calling thread's own id always works; another thread's id works once
// that thread has opened a handle to itself. Null (ERROR_INVALID_PARAMETER)
// otherwise.
HANDLE OpenThread(DWORD access, BOOL inheritHandle, DWORD threadId);
// The previous suspend count, or (DWORD)-1 on failure.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);

// Our own: the calling thread holds off suspension while it does bookkeeping
// that other threads wait on (nested); a suspension asked for meanwhile takes
// effect when the last hold is released, if the count is still above 0.
void Win32HoldSuspension();
void Win32ReleaseSuspension();
