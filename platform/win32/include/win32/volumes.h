// Disks and drives, in their nearest Linux meaning:
//   free disk space     statvfs of the path's own volume
//   drives              mounted file systems a user sees (/proc/self/mounts
//                       without the kernel's pseudo file systems), each ending in '/'
#pragma once

#include "win32/types.h"

BOOL GetDiskFreeSpaceExW(LPCWSTR path, ULONGLONG* freeToCaller, ULONGLONG* total, ULONGLONG* totalFree);
// Roots, each zero-terminated, then an empty string. Returns the characters
// written without the last zero, or the size needed when the buffer is too small.
DWORD GetLogicalDriveStringsW(DWORD size, LPWSTR buffer);
