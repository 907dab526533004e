// Path calls of kernel32 and shlwapi over the Linux file system. The only
// separator is '/' (a backslash is part of a name); "C:\" has no counterpart:
// the root of every absolute path is "/".
#pragma once

#include "win32/types.h"

// Absolute against the current folder, "." and ".." resolved by text (links
// are not followed), as Windows does. Returns the length; the size needed
// (with terminator) when the buffer is too small; 0 on failure.
DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart);
// $TMPDIR when it is an absolute folder, else /tmp; always with a trailing '/'.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
// Linux keeps no short names: the path itself when it exists.
DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size);
// The folder of the system's own programs: /usr/bin.
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);

// Creates the folder and every missing parent: ERROR_SUCCESS, ERROR_ALREADY_EXISTS
// when it is there, ERROR_FILE_EXISTS when a file is in the way, else the error.
int SHCreateDirectoryExW(HWND owner, LPCWSTR path, const SECURITY_ATTRIBUTES* security);

// Cuts the last component and its separator ("/a/b" -> "/a", "/a" -> "/");
// true when something was removed.
BOOL PathRemoveFileSpecW(LPWSTR path);
// Leaves only the last component (a trailing separator keeps the folder's name).
void PathStripPathW(LPWSTR path);
// The last '.' of the last component, or the terminator when there is none.
LPWSTR PathFindExtensionW(LPCWSTR path);
