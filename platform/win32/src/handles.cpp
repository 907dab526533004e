/*
 * Closes a handle by deleting its kernel object; null and INVALID_HANDLE_VALUE fail.
 */
#include "win32/handles.h"

#include "win32/errors.h"

BOOL CloseHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  delete static_cast<Win32KernelObject*>(handle);
  return TRUE;
}
