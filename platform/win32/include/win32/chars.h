// Character and string helpers of the Windows API (case mapping, lstr*).
// Wide case mapping follows Unicode whatever the process locale; narrow case
// mapping touches ASCII letters only (a multibyte character keeps its bytes).
#pragma once

#include "win32/types.h"

// A pointer whose high bits are zero is a single character, as on Windows.
LPWSTR CharLowerW(LPWSTR text);
LPWSTR CharUpperW(LPWSTR text);
LPSTR CharLowerA(LPSTR text);
LPSTR CharUpperA(LPSTR text);
DWORD CharLowerBuffW(LPWSTR text, DWORD length);
DWORD CharUpperBuffW(LPWSTR text, DWORD length);
DWORD CharLowerBuffA(LPSTR text, DWORD length);
DWORD CharUpperBuffA(LPSTR text, DWORD length);

WCHAR ToLowerWide(WCHAR c);
WCHAR ToUpperWide(WCHAR c);

// Ordinal order of the texts as UTF-16 code units (characters beyond U+FFFF as
// their surrogate pairs): -1, 0 or 1; null reads as empty.
int StrCmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int maxCount);
