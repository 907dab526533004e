// Kernel-object handles (threads, named mutexes, tokens) closed with CloseHandle.
#pragma once

#include "win32/types.h"

BOOL CloseHandle(HANDLE handle);

// The object behind a handle; each kind derives from it.
class Win32KernelObject {
 public:
  virtual ~Win32KernelObject() = default;
};
