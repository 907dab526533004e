// Modules over dlopen. "name.dll" loads the program folder's "name.so"; a
// name without ".dll" gets ".so" appended; an absolute path is used as is.
#pragma once

#include <string>

#include "win32/types.h"

typedef INT_PTR (*FARPROC)();

HMODULE LoadLibraryW(LPCWSTR name);  // ERROR_MOD_NOT_FOUND when it cannot load
FARPROC GetProcAddress(HMODULE module, LPCSTR name);  // ERROR_PROC_NOT_FOUND
BOOL FreeLibrary(HMODULE module);

// The file LoadLibraryW would open for `name` (exposed for messages and tests).
std::string ModuleFileFor(LPCWSTR name);
// The folder of the running executable, without trailing separator.
std::string ProgramFolder();
