// Files and folders with Windows names. Wide paths are handed to the file
// system as UTF-8; the separator is '/'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_DEVICE 0x00000040
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_REPARSE_POINT 0x00000400
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW* LPWIN32_FIND_DATAW;

// Wide path <-> file-system bytes. Names are UTF-8; a byte that is not part
// of valid UTF-8 is carried as the lone surrogate U+DC00 + byte (U+DC80..
// U+DCFF) and written back as that byte, so a name always comes back as the
// very same bytes. Wide text NativePathToWide cannot produce (other lone
// surrogates, escapes that would spell a valid character, values beyond
// U+10FFFF) names no file: WidePathToNative refuses it (false; the LPCWSTR
// form gives "" with ERROR_INVALID_NAME). UTF-16 pairs are joined first.
std::string WidePathToNative(LPCWSTR path);
bool WidePathToNative(std::wstring_view path, std::string& out);
std::wstring NativePathToWide(const char* path);
// A path as readable, unambiguous text (logs): each escaped byte is written
// \xHH and a backslash is doubled.
std::wstring PathForText(std::wstring_view path);

// Reads the whole plain file at a file-system path into the buffer that
// reserve(size) hands back. Folders, pipes and devices are refused before a
// byte is read, so a read never blocks on a pipe nor takes a folder's size.
// False with errno set on failure (EISDIR for a folder, EINVAL for another
// kind of file, EIO when the file ends early).
bool ReadRegularFile(const char* nativePath, const std::function<void*(size_t)>& reserve);
bool ReadRegularFile(const char* nativePath, std::vector<uint8_t>& bytes);

BOOL PathFileExistsW(LPCWSTR path);  // also true for a dangling link
BOOL PathIsDirectoryW(LPCWSTR path);
// Follows a link to classify its target; a link itself adds REPARSE_POINT.
DWORD GetFileAttributesW(LPCWSTR path);

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);  // one level
BOOL RemoveDirectoryW(LPCWSTR path);                                  // empty folders only
BOOL DeleteFileW(LPCWSTR path);
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);  // fails when `to` exists
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);

// "folder/*", "folder/*.png", "folder/a?c.txt": the pattern's last part may
// hold * and ?, matched without regard to case as on Windows. Entries are classified without following links, so a link to
// a folder is never reported as a folder. "." and ".." are listed, as on
// Windows.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// hModule null: the running executable. Returns the length copied; on a
// short buffer the truncated text, `size`, and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);

BOOL SetCurrentDirectoryW(LPCWSTR path);
// Returns the length without terminator, or the size needed (with it) when
// the buffer is too small.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
